/*
 * Completes a command's request record and hands the command to the manager. Start only adds a
 * handler to the manager's initialized event, while RequestJson refreshes the api and user records
 * just before writing them out. Values captured when the command was built are therefore replaced
 * by those current when the JSON is made.
 */
#include "qn/network/CommandBase.h"

#include "engine/json/JsonUtility.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkManager.h"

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
    return Engine::JsonUtility::ToJson(*request);
}

void CommandBase::SetRequestJson(const std::string& json)
{
    Engine::JsonUtility::FromJsonOverwrite(json, *request);
}

void CommandBase::Start()
{
    // The handler's strong reference keeps the command alive after the caller drops its own;
    // shared_from_this throws std::bad_weak_ptr if no shared_ptr owns the command.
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
    // Overwrites uid and pwd on each call, including values set through SetRequestJson.
    const NetworkSaveData& saved = NetworkManager::SaveData();
    uid = saved.UserId();
    pwd = saved.Password();
}

} // namespace QN::Network
