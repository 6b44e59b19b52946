#pragma once
// A blocking client of the issue tracker's REST interface: the issues and
// memberships of one project, and updates of one issue at a time. Every call
// sends one request, waits for the answer (at most the configured
// timeoutSeconds) and reports through one of its two callbacks before it
// returns.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "engine/assets/ConfigAsset.h"
#include "engine/json/JsonUtility.h"
#include "qn/network/redmine/RedmineRecords.h"

namespace QN::Redmine
{

class RedmineConfig : public Engine::ConfigAsset<RedmineConfig>
{
public:
    static constexpr const char* ConfigName = "QN.Redmine.Config";
    // The REST access key is a setting of the user, never of the content:
    // this environment variable, else the first line of the user's file
    // $XDG_CONFIG_HOME/quorl/redmine-access-key (~/.config/…).
    static constexpr const char* AccessKeyVariable = "QN_REDMINE_ACCESS_KEY";

    // Answers larger than this are refused while they arrive.
    static constexpr std::size_t MaxAnswerBytes = 16u * 1024u * 1024u;

    std::string protocol = "https";
    std::string hostName = "redmine.example.invalid";
    int projectId = 1;
    // Whole-request limit of every call: the caller waits no longer.
    float timeoutSeconds = 30.f;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("protocol", protocol);
        v.Field("hostName", hostName);
        v.Field("projectId", projectId);
        v.Field("timeoutSeconds", timeoutSeconds);
    }
    const std::string& Protocol() const { return protocol; }
    const std::string& HostName() const { return hostName; }
    int ProjectId() const { return projectId; }
    // Never 0: a tracker call always ends.
    float TimeoutSeconds() const { return timeoutSeconds > 0.f ? timeoutSeconds : 30.f; }

    // The key in the addresses' "key=" parameter: always empty.
    static std::string AccessKey() { return {}; }
    static void SetAccessKey(const std::string&) {}
    // The key sent in the X-Redmine-API-Key header; empty when none is set.
    static std::string HeaderAccessKey();
};

class Redmine
{
public:
    static constexpr const char* ConfigName = RedmineConfig::ConfigName;
    static constexpr const char* AccessKeyHeader = "X-Redmine-API-Key";
    using ErrorEvent = std::function<void(const std::string& message)>;

    static Redmine& Instance();
    // The configuration asset, or built-in defaults when it is missing.
    static const RedmineConfig& Config();

    void GetTicketList(std::function<void(const TicketList&)> succeededEvent, ErrorEvent errorEvent);
    void GetMemberList(std::function<void(const MemberList&)> succeededEvent, ErrorEvent errorEvent);
    void UpdateTicket(const Ticket& ticket, std::function<void()> succeededEvent, ErrorEvent errorEvent);

    template <Engine::Visitable T>
    void Exec(const std::string& url, std::function<void(const T&)> succeededEvent, ErrorEvent errorEvent)
    {
        Exec<T>(url, std::nullopt, std::move(succeededEvent), std::move(errorEvent));
    }

    // PUT with body when given, else GET; the answer parsed as T.
    template <Engine::Visitable T>
    void Exec(const std::string& url, const std::optional<std::string>& body,
              std::function<void(const T&)> succeededEvent, ErrorEvent errorEvent)
    {
        std::optional<T> result;
        std::string failure;
        try
        {
            const std::string text = Send(url, body);
            T record{};
            if (!text.empty())
                ReadAnswer(text, record);
            result = std::move(record);
        }
        catch (const std::exception& e)
        {
            failure = e.what();
        }
        if (result)
        {
            if (succeededEvent)
                succeededEvent(*result);
        }
        else if (errorEvent)
        {
            errorEvent(failure);
        }
    }

    // The addresses, exactly as the tracker is asked.
    static std::string TicketListUrl(const RedmineConfig& config);
    static std::string MemberListUrl(const RedmineConfig& config);
    static std::string UpdateTicketUrl(const RedmineConfig& config, int ticketId);
    static RequestUpdateTicket MakeUpdate(const Ticket& ticket);

    // Reads an answer into a record: the JSON reader's rules, and a custom
    // field's list of values (an array under "value") read as its `values`.
    template <Engine::Visitable T> static void ReadAnswer(const std::string& text, T& record)
    {
        Engine::JsonUtility::Json answer = Engine::JsonUtility::ParseObject(text);
        MoveValueListsOfCustomFields(answer);
        Engine::JsonUtility::FromJsonValueOverwrite(answer, record);
    }

    // The error text of an HTTP error status: the status, the address, the
    // tracker's own reasons ({"errors": […]}) and what the user can do.
    static std::string HttpErrorText(long status, const std::string& url, const std::string& body);

private:
    // One blocking exchange; the response text, or throws with what failed.
    static std::string Send(const std::string& url, const std::optional<std::string>& body);
    static void MoveValueListsOfCustomFields(Engine::JsonUtility::Json& answer);
};

} // namespace QN::Redmine
