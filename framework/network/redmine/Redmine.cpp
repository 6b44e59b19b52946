/*
 * Builds the URLs and bodies for an issue tracker's JSON interface and carries out the HTTP
 * exchange. The list and update operations take their settings from Config, then pass a URL, a
 * record type and the callbacks to Exec. Send makes one blocking request and turns transport
 * errors and HTTP statuses from 400 up into std::runtime_error.
 */
#include "framework/network/redmine/Redmine.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "engine/core/Log.h"
#include "engine/net/WebRequest.h"

namespace QN::Redmine
{

// Looks in the environment variable first, then in the first line of a file in the user's
// configuration folder. An empty result means no key was found, and Send then leaves the header
// out.
std::string RedmineConfig::HeaderAccessKey()
{
    if (const char* key = std::getenv(AccessKeyVariable); key != nullptr && *key != '\0')
        return key;
    std::string folder;
    // HOME is consulted only when XDG_CONFIG_HOME is unset or empty; a file missing from the first
    // folder is not looked for in the second.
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
        // getline drops only the '\n', so a file with CRLF line ends leaves a '\r' behind.
        // Trailing spaces go as well: "abc \r" becomes "abc". Leading spaces stay.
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

const RedmineConfig& Redmine::Config()
{
    if (const RedmineConfig* config = RedmineConfig::Instance())
        return *config;
    // Static, so that the returned reference outlives the call when no configuration instance
    // exists.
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

// Flattens the ticket's id-and-name references to bare ids. The ticket's own id is not in the
// body, since UpdateTicketUrl puts it in the path; author, fixed version, custom fields and the
// created and updated times are not sent.
RequestUpdateTicket Redmine::MakeUpdate(const Ticket& ticket)
{
    RequestUpdateTicket request;
    QN::Redmine::UpdateTicket& u = request.issue;
    u.project_id = ticket.project.id;
    u.tracker_id = ticket.tracker.id;
    u.status_id = ticket.status.id;
    u.priority_id = ticket.priority.id;
    u.assigned_to_id = ticket.assigned_to.id;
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
    const std::string body = Engine::JsonUtility::ToJson(MakeUpdate(ticket));
    Exec<Response>(
        UpdateTicketUrl(Config(), ticket.id), body,
        [succeededEvent = std::move(succeededEvent)](const Response&)
        {
            if (succeededEvent)
                succeededEvent();
        },
        std::move(errorEvent));
}

std::string Redmine::Send(const std::string& url, const std::optional<std::string>& body)
{
    // The presence of a body picks the method, not its content: an empty string still makes a PUT,
    // and only nullopt makes a GET.
    auto request = body ? Engine::WebRequest::Put(url, Engine::WebRequest::ToBytes(*body), "application/json")
                        : Engine::WebRequest::Get(url);
    if (const std::string key = RedmineConfig::HeaderAccessKey(); !key.empty())
        request->SetRequestHeader(Redmine::AccessKeyHeader, key);
    request->SendBlocking();
    // The transport error is tested before the status code, so a failed exchange is reported with
    // its own message.
    if (!request->Error().empty())
        throw std::runtime_error(request->Error());
    if (request->ResponseCode() >= 400)
        throw std::runtime_error("HTTP " + std::to_string(request->ResponseCode()) + " from " + url);
    std::string text = request->Text();
    if (!text.empty())
        Engine::Log::Info("{}", text);
    return text;
}

} // namespace QN::Redmine
