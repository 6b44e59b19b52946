/*
 * Each command here passes an api record, a user record and a response record to ApiCommand and
 * supplies its API name. The records list their JSON fields in Visit, calling the base version
 * first where the common fields are needed too. Installation and account values come from the
 * manager's save data: the uuid when an api record is built, uid and pwd when SetRequired runs.
 */
#pragma once
// The account handshake: gate/open introduces the installation, user/entry
// registers it as a new account, user/login logs in with the saved account.
#include <string>

#include "qn/network/ApiCommand.h"

namespace QN::Network
{

// An api record carrying the installation identifier.
class UuidApiData : public CommandBase::ApiBase
{
public:
    UuidApiData();
    void Visit(Engine::FieldVisitor& v) override
    {
        // Without the base call the request would lack atime, platform and cver.
        ApiBase::Visit(v);
        v.Field("uuid", uuid);
    }
    std::string uuid;
};

class NoUserData : public CommandBase::UserBase
{
};

// Adds no fields of its own, but inherits the common ones, such as sessionid and shared_key.
class NoExtraData : public CommandBase::ResponseDataBase
{
};

class GateOpenData : public CommandBase::ResponseDataBase
{
public:
    void Visit(Engine::FieldVisitor& v) override
    {
        ResponseDataBase::Visit(v);
        v.Field("ep_api", ep_api);
        v.Field("ep_res", ep_res);
        v.Field("ep_webview", ep_webview);
        v.Field("res_ver", res_ver);
        v.Field("manifest_ver", manifest_ver);
    }
    const std::string& EpApi() const { return ep_api; }
    const std::string& EpRes() const { return ep_res; }
    const std::string& EpWebview() const { return ep_webview; }
    const std::string& ResVer() const { return res_ver; }
    const std::string& ManifestVer() const { return manifest_ver; }

    std::string ep_api;
    std::string ep_res;
    std::string ep_webview;
    std::string res_ver;
    std::string manifest_ver;
};

// The saved account, copied when the request is prepared.
class LoginUserData : public CommandBase::UserBase
{
public:
    void SetRequired() override;
    void Visit(Engine::FieldVisitor& v) override
    {
        v.Field("uid", uid);
        v.Field("pwd", pwd);
    }
    std::string uid;
    std::string pwd;
};

class GateOpen : public ApiCommand<UuidApiData, NoUserData, GateOpenData>
{
public:
    std::string ApiName() const override { return "gate/open"; }
};

class UserEntry : public ApiCommand<UuidApiData, NoUserData, NoExtraData>
{
public:
    std::string ApiName() const override { return "user/entry"; }
};

// Uses the plain api record, so no uuid is sent; the account travels in the user record.
class UserLogin : public ApiCommand<CommandBase::ApiBase, LoginUserData, NoExtraData>
{
public:
    UserLogin() = default;
    // The given record's uid and pwd are only starting values, since LoginUserData::SetRequired
    // overwrites both from the save data.
    explicit UserLogin(std::shared_ptr<LoginUserData> user)
        : ApiCommand(std::make_shared<RequestBody>(std::move(user)))
    {
    }
    std::string ApiName() const override { return "user/login"; }
};

} // namespace QN::Network
