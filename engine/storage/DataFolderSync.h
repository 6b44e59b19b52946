#pragma once
// Tells the platform that a file of the data folder changed. In the browser
// the folder lives on IndexedDB and is written back after each change (after
// the current call returns, so the change is complete); on the desktop the
// files are on disk already and this does nothing.
namespace Engine::Storage
{

void DataFolderChanged();

} // namespace Engine::Storage
