#pragma once
// Plugs web requests into the frame loop: every frame, before Update,
// WebRequest::PollAll() advances the transfers; at shutdown unfinished
// transfers are aborted. Call Register() before App::Run.
namespace Engine::NetModule
{

void Register();

} // namespace Engine::NetModule
