/*
 * Fills in a command's request and hands the command to NetworkManager. Play stores the callbacks
 * first and then calls Start, which registers a handler that passes the command to
 * NetworkManager::Request. SetRequired sets the API data and then, if the body has a user part,
 * lets that part fill itself in.
 */
#include "framework/network/CommandBase.h"

#include "framework/network/Commands.h"
#include "framework/network/NetworkManager.h"
#include "framework/network/detail/RecordJson.h"

namespace QN::Network
{

CommandBase::ApiBase::ApiBase()
    : atime(NetworkManager::ActionTime())
    , platform(NetworkManager::Config().Platform())
    , cver(NetworkManager::ClientVersion())
{
}

void CommandBase::RequestBodyBase::SetRequired()
{
    SetApi(CreateApi());
    if (UserBase* user = User())
        user->SetRequired();
}

std::string CommandBase::RequestJson()
{
    request->SetRequired();
    return detail::ToJson(*request);
}

void CommandBase::SetRequestJson(const std::string& json)
{
    detail::FromJson(json, *request);
}

void CommandBase::Start()
{
    // The handler holds a shared pointer, so the command lives at least as long as the handler.
    // shared_from_this needs a command that a shared_ptr already owns.
    auto strong = shared_from_this();
    NetworkManager::InitializedEvent().Add([strong] { NetworkManager::Request(strong); });
}

void CommandBase::Play(SucceededDelegate succeededEvent, ErrorDelegate errorEvent,
                       ResourceVersionDelegate resourceVersionEvent)
{
    SucceededEvent = std::move(succeededEvent);
    ErrorEvent = std::move(errorEvent);
    ResourceVersionEvent = std::move(resourceVersionEvent);
    CriticalEvent = [] {};
    Start();
}

UuidApiData::UuidApiData()
    : uuid(NetworkManager::SaveData().UUID())
{
}

void LoginUserData::SetRequired()
{
    const NetworkSaveData& saved = NetworkManager::SaveData();
    uid = saved.UserId();
    pwd = saved.Password();
}

} // namespace QN::Network
