/*
 * Plain data records that list their members to a FieldVisitor, which is how they become JSON and
 * are filled from it. Tickets and members are read inside list records that also carry paging
 * numbers; changes go out through a separate, flatter record wrapped in a request object. The
 * strings given to Field are the wire names, so a C++ member can be renamed freely while its
 * string must stay.
 */
#pragma once
// Records of the issue tracker's JSON interface; member names are the
// tracker's JSON member names.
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

struct CustomField
{
    int id = 0;
    std::string name;
    std::string value;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("id", id);
        v.Field("name", name);
        v.Field("value", value);
    }
};

// A ticket as the tracker reports it, with references as nested id-and-name objects.
// Redmine::MakeUpdate copies the editable part into UpdateTicket, so a new editable member has to
// be added in both records and in that function.
struct Ticket
{
    int id = 0;
    Status project, tracker, status, priority, author, assigned_to, fixed_version;
    // Dates are held as the text found in the JSON; nothing here parses or checks them.
    std::string subject, description, start_date, due_date;
    int done_ratio = 0;
    float estimated_hours = 0.0f;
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

// One page of tickets. With total_count 250, offset 0 and limit 100, issues holds the first 100,
// and the rest would need requests with a higher offset.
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

// Ties a user to a project with the roles held there. The id belongs to the membership itself, not
// to the user, whose id is user.id.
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

// The outgoing form of a ticket: references are bare ids under names ending in "_id", where Ticket
// has nested objects. Visit passes every member whatever its value, so an id left at 0 is visited
// as 0, not skipped.
struct UpdateTicket
{
    int project_id = 0, tracker_id = 0, status_id = 0, priority_id = 0, assigned_to_id = 0;
    std::string subject, description, start_date, due_date;
    int done_ratio = 0;
    float estimated_hours = 0.0f;
    void Visit(Engine::FieldVisitor& v)
    {
        v.Field("project_id", project_id);
        v.Field("tracker_id", tracker_id);
        v.Field("status_id", status_id);
        v.Field("priority_id", priority_id);
        v.Field("assigned_to_id", assigned_to_id);
        v.Field("subject", subject);
        v.Field("description", description);
        v.Field("start_date", start_date);
        v.Field("due_date", due_date);
        v.Field("done_ratio", done_ratio);
        v.Field("estimated_hours", estimated_hours);
    }
};

// Supplies the outer object the tracker expects around an update, giving {"issue":{...}}.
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
