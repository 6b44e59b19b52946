/*
 * Binds a command's three record types together at compile time, so that CommandBase can work
 * through base pointers while callers get the concrete types back. The request body is made or
 * passed in at construction; the response arrives later through SetResponseBody, and the typed
 * accessors cast it back.
 */
#pragma once
// The pattern every API command follows: a request record with members
// `api` and `user` of the command's own types, a response record with member
// `data` of its own type, and typed access to the decoded response.
#include <memory>
#include <type_traits>

#include "qn/network/CommandBase.h"

namespace QN::Network
{

template <class ApiDataT, class UserDataT, class BasicDataT> class ApiCommand : public CommandBase
{
    static_assert(std::is_base_of_v<ApiBase, ApiDataT>);
    static_assert(std::is_base_of_v<UserBase, UserDataT>);
    static_assert(std::is_base_of_v<ResponseDataBase, BasicDataT>);

public:
    class RequestBody : public RequestBodyBase
    {
    public:
        using ApiData = ApiDataT;
        using UserData = UserDataT;

        // Only the user record is made here; api stays null until SetApi or Visit fills it.
        RequestBody()
            : user(std::make_shared<UserData>())
        {
        }
        explicit RequestBody(std::shared_ptr<UserData> userData)
            : user(std::move(userData))
        {
        }

        ApiBase* Api() const override { return api.get(); }
        void SetApi(std::shared_ptr<ApiBase> value) override
        {
            // A record of another type casts to null, so passing one empties the member instead of
            // keeping the old record. SetUser does the same.
            api = std::dynamic_pointer_cast<ApiData>(value);
        }
        UserBase* User() const override { return user.get(); }
        void SetUser(std::shared_ptr<UserBase> value) override
        {
            user = std::dynamic_pointer_cast<UserData>(value);
        }

        void Visit(Engine::FieldVisitor& v) override
        {
            // Both records are dereferenced below, so missing ones are created first. Visiting
            // therefore changes the body: an api that was null is a default record afterwards.
            if (!api)
                api = std::make_shared<ApiData>();
            if (!user)
                user = std::make_shared<UserData>();
            v.Field("api", *api);
            v.Field("user", *user);
        }

        std::shared_ptr<ApiData> api;
        std::shared_ptr<UserData> user;

    protected:
        std::shared_ptr<ApiBase> CreateApi() const override { return std::make_shared<ApiData>(); }
    };

    class ResponseBody : public ResponseBodyBase
    {
    public:
        using BasicData = BasicDataT;

        void Visit(Engine::FieldVisitor& v) override
        {
            ResponseBodyBase::Visit(v);
            v.Field("data", data);
        }
        // Points into this response, so it is valid only as long as the response lives. The
        // const_cast lets callers change the data through a const response.
        ResponseDataBase* Data() const override { return const_cast<BasicData*>(&data); }

        BasicData data;
    };

    ApiCommand()
        : CommandBase(std::make_shared<RequestBody>())
    {
    }
    explicit ApiCommand(std::shared_ptr<RequestBody> body)
        : CommandBase(std::move(body))
    {
    }

    // Names the concrete response type for the decoder, which the base class cannot know.
    void SetResponseBody(IDecodedData& decoded) override { SetResponseBase(decoded.Get<ResponseBody>()); }

    // ResponseBase when it is this command's response record, else none.
    std::shared_ptr<ResponseBody> Response() const
    {
        return std::dynamic_pointer_cast<ResponseBody>(ResponseBase());
    }
    const BasicDataT* ResponseData() const
    {
        // The local pointer ends with this call, so the returned address stays valid only while
        // the response is held elsewhere. Null before a response arrives or when it is of another
        // type.
        auto response = Response();
        return response ? &response->data : nullptr;
    }
    typename RequestBody::ApiData* ApiRecord() const
    {
        // The cast is unchecked and relies on the request being this class's RequestBody, which
        // both constructors require. The result is null while no api record is set.
        return static_cast<RequestBody&>(Request()).api.get();
    }
    typename RequestBody::UserData* UserRecord() const
    {
        return static_cast<RequestBody&>(Request()).user.get();
    }
};

} // namespace QN::Network
