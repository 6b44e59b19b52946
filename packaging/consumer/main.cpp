// Uses the engine, the cipher utility and the network client's body cipher
// from the installed package; exits 0 when a message survives the round trip.
#include <cstdio>
#include <string>

#include "engine/core/GameObject.h"
#include "framework/network/WireCipher.h"
#include "persistence/Base64.h"

int main()
{
    const std::string key = "0123456789abcdef0123456789abcdef";
    const std::string message = "hello from outside the tree";
    const QN::Network::Bytes plain(message.begin(), message.end());
    const std::string body = QN::Network::Wire::EncryptBody(plain, key);
    QN::Network::Bytes back = QN::Network::Wire::DecryptBody(body, key);
    back.resize(plain.size());

    Engine::GameObject* object = Engine::GameObject::Create("consumer");
    const bool ok = back == plain && object != nullptr && object->Name() == "consumer" &&
                    QN::Base64::Encode(std::string_view("qn")) == "cW4=";
    std::printf("%s: %s\n", ok ? "ok" : "FAILED", body.c_str());
    return ok ? 0 : 1;
}
