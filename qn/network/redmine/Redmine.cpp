/*
 * Talks to a Redmine tracker over its JSON interface. The public calls build a URL from the
 * configuration and hand it to Exec with the caller's callbacks; an update also carries a JSON
 * body made from the ticket. Send performs one blocking exchange and turns transport errors and
 * HTTP error statuses into exceptions, whose text HttpErrorText composes.
 * MoveValueListsOfCustomFields reshapes a parsed answer so that lists and single values of custom
 * fields end up under different member names.
 */
#include "qn/network/redmine/Redmine.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>
#include <vector>

#include "engine/core/EscapedText.h"
#include "engine/core/LogSink.h"
#include "engine/net/WebRequest.h"
#include "qn/network/SecretMask.h"

namespace QN::Redmine
{

// The environment variable wins over the file, and a variable that is set but empty counts as
// unset. With XDG_CONFIG_HOME=/x the file is /x/quorl/redmine-access-key; otherwise it is looked
// for under .config in HOME. An empty result means there is no key. Nothing is cached, so an
// edited file takes effect at the next call.
std::string RedmineConfig::HeaderAccessKey()
{
    if (const char* key = std::getenv(AccessKeyVariable); key != nullptr && *key != '\0')
        return key;
    std::string folder;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && *xdg != '\0')
        folder = xdg;
    else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        folder = std::string(home) + "/.config";
    if (folder.empty())
        return {};
    std::ifstream in(folder + "/quorl/redmine-access-key");
    std::string key;
    if (in && std::getline(in, key))
    {
        // Removes the carriage return left by Windows line endings as well as trailing spaces,
        // which would otherwise become part of the header value.
        while (!key.empty() && (key.back() == '\r' || key.back() == ' '))
            key.pop_back();
        return key;
    }
    return {};
}

Redmine& Redmine::Instance()
{
    static Redmine instance;
    return instance;
}

// Falls back to default settings while no configuration instance exists. The fallback is static,
// so the returned reference stays valid after the call.
const RedmineConfig& Redmine::Config()
{
    if (const RedmineConfig* config = RedmineConfig::Instance())
        return *config;
    static const RedmineConfig defaults;
    return defaults;
}

std::string Redmine::TicketListUrl(const RedmineConfig& c)
{
    return c.Protocol() + "://" + c.HostName() + "/issues.json?project_id=" + std::to_string(c.ProjectId()) +
           "&key=" + RedmineConfig::AccessKey() + "&limit=100";
}

std::string Redmine::MemberListUrl(const RedmineConfig& c)
{
    return c.Protocol() + "://" + c.HostName() + "/projects/" + std::to_string(c.ProjectId()) +
           "/memberships.json?key=" + RedmineConfig::AccessKey();
}

std::string Redmine::UpdateTicketUrl(const RedmineConfig& c, int ticketId)
{
    return c.Protocol() + "://" + c.HostName() + "/issues/" + std::to_string(ticketId) +
           ".json?key=" + RedmineConfig::AccessKey() + "&limit=100";
}

// A reference with id 5 is passed on as 5, while id 0 becomes an unset optional, so the update
// does not name an object 0. The plain fields are copied as they are.
RequestUpdateTicket Redmine::MakeUpdate(const Ticket& ticket)
{
    // Id 0 is the plain value of a reference the answer did not carry.
    auto reference = [](const Status& s) { return s.id != 0 ? std::optional<int>(s.id) : std::nullopt; };
    RequestUpdateTicket request;
    // The qualified name is needed because inside this class UpdateTicket alone means the method.
    QN::Redmine::UpdateTicket& u = request.issue;
    u.project_id = reference(ticket.project);
    u.tracker_id = reference(ticket.tracker);
    u.status_id = reference(ticket.status);
    u.priority_id = reference(ticket.priority);
    u.assigned_to_id = reference(ticket.assigned_to);
    u.subject = ticket.subject;
    u.description = ticket.description;
    u.start_date = ticket.start_date;
    u.due_date = ticket.due_date;
    u.done_ratio = ticket.done_ratio;
    u.estimated_hours = ticket.estimated_hours;
    return request;
}

void Redmine::GetTicketList(std::function<void(const TicketList&)> succeededEvent, ErrorEvent errorEvent)
{
    Exec<TicketList>(TicketListUrl(Config()), std::move(succeededEvent), std::move(errorEvent));
}

void Redmine::GetMemberList(std::function<void(const MemberList&)> succeededEvent, ErrorEvent errorEvent)
{
    Exec<MemberList>(MemberListUrl(Config()), std::move(succeededEvent), std::move(errorEvent));
}

void Redmine::UpdateTicket(const Ticket& ticket, std::function<void()> succeededEvent, ErrorEvent errorEvent)
{
    // The ticket is read completely before Exec is called, and the callbacks do not refer to it.
    const std::string body = Engine::JsonUtility::ToJson(MakeUpdate(ticket));
    // The answer's content is ignored, and a caller may leave succeededEvent empty.
    Exec<Response>(
        UpdateTicketUrl(Config(), ticket.id), body,
        [succeededEvent = std::move(succeededEvent)](const Response&)
        {
            if (succeededEvent)
                succeededEvent();
        },
        std::move(errorEvent));
}

// A present body, even an empty string, makes this a PUT; without one it is a GET. Returns the
// answer text for any status below 400.
std::string Redmine::Send(const std::string& url, const std::optional<std::string>& body)
{
    auto request = body ? Engine::WebRequest::Put(url, Engine::WebRequest::ToBytes(*body), "application/json")
                        : Engine::WebRequest::Get(url);
    // Without a key the header is left out altogether, not sent empty.
    if (const std::string key = RedmineConfig::HeaderAccessKey(); !key.empty())
        request->SetCredentialHeader(Redmine::AccessKeyHeader, key);
    request->SetTimeout(Config().TimeoutSeconds());
    request->SetMaxBodySize(RedmineConfig::MaxAnswerBytes);
    request->SendBlocking();
    // The transport error is checked first, because the status and text mean something only once
    // an answer has arrived.
    if (!request->Error().empty())
        throw std::runtime_error(request->Error());
    std::string text = request->Text();
    if (request->ResponseCode() >= 400)
        throw std::runtime_error(HttpErrorText(request->ResponseCode(), url, text));
    // An empty answer is skipped: it is not valid JSON, so MaskSecrets would log a bare mask for
    // it.
    if (!text.empty())
        Engine::Log::Write(Engine::Log::Level::Info, QN::Network::MaskSecrets(text));
    return text;
}

// Status 422 with {"errors":["A","B"]} gives "HTTP 422 from", the URL, and then ": A; B". Entries
// that are not strings are skipped, and statuses 401, 403 and 404 get a hint appended.
std::string Redmine::HttpErrorText(long status, const std::string& url, const std::string& body)
{
    std::string text = "HTTP " + std::to_string(status) + " from " + url;
    std::string reasons;
    try
    {
        const auto answer = Engine::JsonUtility::ParseObject(body);
        if (auto errors = answer.find("errors"); errors != answer.end() && errors->is_array())
            for (const auto& reason : *errors)
                if (reason.is_string())
                    reasons += (reasons.empty() ? "" : "; ") + reason.get<std::string>();
    }
    catch (const std::exception&)
    {
        // An empty or non-JSON body gives no reason.
    }
    // The reasons are text from the server, so they go through EscapedText before they join the
    // message.
    if (!reasons.empty())
        text += ": " + Engine::EscapedText(reasons);
    if (status == 401)
        text += " (the tracker wants a valid access key: set " +
                std::string(RedmineConfig::AccessKeyVariable) +
                " or the first line of ~/.config/quorl/redmine-access-key)";
    else if (status == 403)
        text += " (the access key's user may not do this)";
    else if (status == 404)
        text += " (no such issue or project on the tracker)";
    return text;
}

// Turns {"id":3,"value":["a","b"]} inside a custom_fields array into the same object with the list
// under CustomField::ValuesMember. A value that is not an array keeps its place, so "value" never
// holds a list there afterwards.
void Redmine::MoveValueListsOfCustomFields(Engine::JsonUtility::Json& answer)
{
    using Json = Engine::JsonUtility::Json;
    std::vector<Json*> pending{&answer};
    while (!pending.empty())
    {
        Json& node = *pending.back();
        pending.pop_back();
        if (node.is_object())
        {
            if (auto fields = node.find("custom_fields"); fields != node.end() && fields->is_array())
                for (Json& field : *fields)
                    if (auto value = field.find("value");
                        field.is_object() && value != field.end() && value->is_array())
                    {
                        // The list has to be moved out first, since erasing the member destroys it
                        // and invalidates the iterator.
                        Json values = std::move(*value);
                        field.erase(value);
                        field[CustomField::ValuesMember] = std::move(values);
                    }
            // Children are queued only after the fields of this node have been rewritten; pointers
            // taken earlier could refer to members that the erase and insert above remove or
            // relocate.
            for (auto& member : node.items())
                pending.push_back(&member.value());
        }
        else if (node.is_array())
        {
            for (Json& element : node)
                pending.push_back(&element);
        }
    }
}

} // namespace QN::Redmine
