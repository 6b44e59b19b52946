#pragma once
// Records of the issue tracker's JSON interface; member names are the
// tracker's JSON member names. The tracker writes null for members that are
// not set (dates, estimates, descriptions, custom-field values): those read
// as missing, and the ones a ticket update sends back are optional, so an
// unset member stays unset when a ticket is sent back unchanged.
#include <optional>
#include <string>
#include <vector>

#include "engine/core/FieldVisitor.h"

namespace QN::Redmine
{

// The tracker's id-and-name pair, used for every reference.
struct Status
{
    int id = 0;
    std::string name;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("id", id);
        v.Field("name", name);
    }
};

// A custom field holds one value or, when `multiple`, a list of values. The
// tracker sends both under "value" (a text, or an array, [] when unset); the
// client reads an array into `values` (see Redmine::ReadAnswer).
struct CustomField
{
    int id = 0;
    std::string name;
    bool multiple = false;
    std::string value;
    std::vector<std::string> values;
    static constexpr const char* ValuesMember = "values";
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("id", id);
        v.Field("name", name);
        v.Field("multiple", multiple);
        v.Field("value", value);
        v.Field(ValuesMember, values);
    }
};

struct Ticket
{
    int id = 0;
    Status project, tracker, status, priority, author, assigned_to, fixed_version;
    std::string subject;
    std::optional<std::string> description, start_date, due_date;
    int done_ratio = 0;
    std::optional<float> estimated_hours;
    std::vector<CustomField> custom_fields;
    std::string created_on, updated_on;

    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("id", id);
        v.Field("project", project);
        v.Field("tracker", tracker);
        v.Field("status", status);
        v.Field("priority", priority);
        v.Field("author", author);
        v.Field("assigned_to", assigned_to);
        v.Field("fixed_version", fixed_version);
        v.Field("subject", subject);
        v.Field("description", description);
        v.Field("start_date", start_date);
        v.Field("due_date", due_date);
        v.Field("done_ratio", done_ratio);
        v.Field("estimated_hours", estimated_hours);
        v.Field("custom_fields", custom_fields);
        v.Field("created_on", created_on);
        v.Field("updated_on", updated_on);
    }
};

struct TicketList
{
    std::vector<Ticket> issues;
    int total_count = 0;
    int offset = 0;
    int limit = 0;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("issues", issues);
        v.Field("total_count", total_count);
        v.Field("offset", offset);
        v.Field("limit", limit);
    }
};

struct Member
{
    int id = 0;
    Status project, user;
    std::vector<Status> roles;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("id", id);
        v.Field("project", project);
        v.Field("user", user);
        v.Field("roles", roles);
    }
};

struct MemberList
{
    std::vector<Member> memberships;
    int total_count = 0;
    int offset = 0;
    int limit = 0;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("memberships", memberships);
        v.Field("total_count", total_count);
        v.Field("offset", offset);
        v.Field("limit", limit);
    }
};

// The body of a ticket update (written, never read). The tracker knows no id
// 0: a reference the ticket does not carry is left out (the tracker keeps its
// own), and no assignee is sent as null, which unassigns the ticket.
struct UpdateTicket
{
    std::optional<int> project_id, tracker_id, status_id, priority_id, assigned_to_id;
    std::string subject;
    std::optional<std::string> description, start_date, due_date;
    int done_ratio = 0;
    std::optional<float> estimated_hours;
    void Visit(Engine::FieldVisitor& v)
    {
        auto reference = [&](const char* name, std::optional<int>& id)
        {
            if (id)
                v.Field(name, *id);
        };
        reference("project_id", project_id);
        reference("tracker_id", tracker_id);
        reference("status_id", status_id);
        reference("priority_id", priority_id);
        v.Field("assigned_to_id", assigned_to_id);
        v.Field("subject", subject);
        v.Field("description", description);
        v.Field("start_date", start_date);
        v.Field("due_date", due_date);
        v.Field("done_ratio", done_ratio);
        v.Field("estimated_hours", estimated_hours);
    }
};

struct RequestUpdateTicket
{
    UpdateTicket issue;
    void Visit(Engine::FieldVisitor& v) { v.Field("issue", issue); }
};

// The result of an update: no members.
struct Response
{
    void Visit(Engine::FieldVisitor&) {}
};

} // namespace QN::Redmine
