// Request encoding and response decoding through the manager's pipelines and
// the combinators they are built from.
#include <gtest/gtest.h>

#include "qn/log/QNDebug.h"
#include "qn/network/Commands.h"
#include "qn/network/NetworkActivity.h"
#include "qn/network/NetworkException.h"
#include "qn/network/NetworkManager.h"
#include "qn/network/NetworkResponse.h"
#include "qn/network/WireCipher.h"
#include "qn/network/WirePrimitives.h"
#include "qn/persistence/Base64.h"
#include "tests/qn/network/NetworkFixture.h"

using namespace QN::Network;

namespace
{
const std::string Key40 = Testing::InitialKey;

// Undoes a request body: gunzip, Base64, IV split, AES under `key`.
std::string DecodeRequestBody(const Bytes& body, const std::string& key)
{
    Bytes plain = Wire::DecryptBody(ToText(Wire::GzipDecompress(body)), key);
    std::string text(plain.begin(), plain.end());
    while (!text.empty() && text.back() == '\0')
        text.pop_back();
    return text;
}

// A response as the server would send it.
HttpDataPtr ServerResponse(const std::string& json, const std::string& key,
                           std::optional<std::string> hash = {})
{
    Bytes wire = Wire::GzipCompress(ToBytes(Wire::EncryptBody(ToBytes(json), key)));
    HeaderMap headers;
    headers.Add("QNF_RESULT", "0");
    headers.Add("QNFHASH", hash.value_or(Wire::HmacSha256Hex(key, wire)));
    return HttpData::FromWWW(ReceivedResponse{wire, headers});
}

ClientErrorType TypeOf(const std::function<void()>& action)
{
    try
    {
        action();
    }
    catch (const NetworkException& e)
    {
        return e.ClientErrorType();
    }
    return ClientErrorType::None;
}

class WireFormatTest : public Testing::NetworkFixture
{
};
} // namespace

TEST_F(WireFormatTest, RequestLayersDecodeToTheRecordJsonAndTheHashCoversTheGzipBytes)
{
    GateOpen command;
    auto encoder = NetworkManager::BuildEncoder(Key40);
    command.Request().SetRequired();
    HttpDataPtr data = encoder->Encode(command.Request());
    const Bytes body = data->GetBody();
    const auto headers = data->GetHeaders();

    const std::string json = DecodeRequestBody(body, Key40);
    EXPECT_EQ(json, data->ToString());
    auto tree = Engine::OrderedJson::parse(json);
    std::vector<std::string> apiMembers;
    for (auto it = tree["api"].begin(); it != tree["api"].end(); ++it)
        apiMembers.push_back(it.key());
    EXPECT_EQ(apiMembers, (std::vector<std::string>{"atime", "platform", "cver", "uuid"}));
    EXPECT_EQ(tree["user"], Engine::OrderedJson::object());
    EXPECT_EQ(tree["api"]["platform"], -1);

    // Signature with the whole 40-character key over the bytes on the wire.
    EXPECT_EQ(headers->Find("hash"), Wire::HmacSha256Hex(Key40, body));
    EXPECT_NE(headers->Find("hash"), Wire::HmacSha256Hex(Key40.substr(0, 32), body));
}

TEST_F(WireFormatTest, EncodingTwiceGivesDifferentBytesOfTheSameJson)
{
    UserEntry command;
    command.Request().SetRequired();
    auto encoder = NetworkManager::BuildEncoder(Key40);
    HttpDataPtr a = encoder->Encode(command.Request());
    HttpDataPtr b = encoder->Encode(command.Request());
    EXPECT_NE(a->GetBody(), b->GetBody());
    EXPECT_NE(a->GetHeaders()->Find("hash"), b->GetHeaders()->Find("hash"));
    EXPECT_EQ(DecodeRequestBody(a->GetBody(), Key40), DecodeRequestBody(b->GetBody(), Key40));
}

TEST_F(WireFormatTest, CiphertextAndBase64LengthsFollowTheJsonLength)
{
    for (std::size_t n : {0u, 1u, 15u, 16u, 17u, 100u, 4096u})
    {
        const std::string base64 = Wire::EncryptBody(Bytes(n, 'x'), Key40);
        const std::size_t cipher = 16 * (n / 16 + 1);
        EXPECT_EQ(base64.size(), 4 * ((16 + cipher + 2) / 3)) << "n = " << n;
    }
}

TEST_F(WireFormatTest, HeaderOrderWithAndWithoutSession)
{
    auto activity = std::make_shared<NetworkActivity>(Key40);
    RequestEncoderWithNetworkActivity<CommandBase::RequestBodyBase> encoder(activity,
                                                                            &NetworkManager::BuildEncoder);
    GateOpen command;
    command.Request().SetRequired();

    auto names = [&]
    {
        std::vector<std::string> out;
        const auto headers = encoder.Encode(command.Request())->GetHeaders();
        for (const auto& [name, value] : *headers)
            out.push_back(name);
        return out;
    };
    EXPECT_EQ(names(), (std::vector<std::string>{"Content-Type", "Accept-Encoding", "hash"}));
    activity->Update("", "session-1", 5);
    EXPECT_EQ(names(), (std::vector<std::string>{"Content-Type", "Accept-Encoding", "hash", "sid"}));
    activity->Initialize(Key40);
    EXPECT_EQ(names().size(), 3u);
}

TEST_F(WireFormatTest, KeyLengthRules)
{
    GateOpen command;
    command.Request().SetRequired();
    const std::string key31 = Key40.substr(0, 31);
    EXPECT_EQ(TypeOf([&] { NetworkManager::BuildEncoder(key31)->Encode(command.Request()); }),
              ClientErrorType::FailedEncrypt);
    // 32 characters of which one takes two bytes: not a 256-bit AES key.
    const std::string wide = "\xC3\xA9" + Key40.substr(0, 31);
    EXPECT_EQ(TypeOf([&] { NetworkManager::BuildEncoder(wide)->Encode(command.Request()); }),
              ClientErrorType::FailedEncrypt);
    // 40 characters: encrypted with the first 32, signed with all 40.
    HttpDataPtr data = NetworkManager::BuildEncoder(Key40)->Encode(command.Request());
    EXPECT_NO_THROW(DecodeRequestBody(data->GetBody(), Key40.substr(0, 32)));
}

TEST_F(WireFormatTest, ReadingAddHeaderTwiceWithoutShareFails)
{
    auto base = std::make_shared<SimpleHttpData>(Bytes{1, 2}, std::make_shared<HeaderMap>(), std::nullopt);
    HttpDataPtr added = HttpData::AddHeader(base, "k", "v");
    added->GetHeaders();
    EXPECT_THROW(added->GetHeaders(), std::invalid_argument);

    HttpDataPtr shared = HttpData::Share(HttpData::AddHeader(
        std::make_shared<SimpleHttpData>(Bytes{1}, std::make_shared<HeaderMap>(), std::nullopt), "k", "v"));
    shared->GetHeaders();
    EXPECT_NO_THROW(shared->GetHeaders());
    EXPECT_EQ(shared->GetHeaders()->size(), 1u);
}

TEST_F(WireFormatTest, MissingArgumentsAreNamed)
{
    auto message = [](const std::function<void()>& f)
    {
        try
        {
            f();
        }
        catch (const std::invalid_argument& e)
        {
            return std::string(e.what());
        }
        return std::string();
    };
    EXPECT_NE(message([] { SimpleHttpData(std::nullopt, std::make_shared<HeaderMap>(), {}); }).find("body"),
              std::string::npos);
    EXPECT_NE(message([] { SimpleHttpData(Bytes{}, nullptr, {}); }).find("header"), std::string::npos);
    EXPECT_NE(message([] { AnonymousHttpData(nullptr, [] { return std::make_shared<HeaderMap>(); }, {}); })
                  .find("getBody"),
              std::string::npos);
    EXPECT_NE(message([] { RequestEncoder::Share<GateOpen::RequestBody>(nullptr); }).find("encoder"),
              std::string::npos);
    EXPECT_EQ(
        std::make_shared<SimpleHttpData>(Bytes{}, std::make_shared<HeaderMap>(), std::nullopt)->ToString(),
        "[SimpleRequestData]");
}

TEST_F(WireFormatTest, ResponseDecodesIntoTheCommandRecord)
{
    auto activity = std::make_shared<NetworkActivity>(Key40);
    auto decoder = NetworkManager::BuildDecoder(activity);
    const std::string json =
        R"({"timestamp":1700000000123,"message":"hi","data":{"sessionid":"s","shared_key":"k",)"
        R"("ep_api":"http://api/","unknown":1}})";
    DecodedDataPtr decoded = decoder->Decode(ServerResponse(json, Key40));
    auto first = decoded->Get<GateOpen::ResponseBody>();
    auto second = decoded->Get<GateOpen::ResponseBody>();
    ASSERT_TRUE(first);
    EXPECT_NE(first.get(), second.get());
    EXPECT_EQ(first->Timestamp(), 1700000000123);
    EXPECT_EQ(first->Message(), "hi");
    EXPECT_EQ(first->data.Sessionid(), "s");
    EXPECT_EQ(first->data.EpApi(), "http://api/");
    EXPECT_EQ(first->data.Uid(), "");
    EXPECT_EQ(second->data.SharedKey(), "k");

    // Members the server leaves null read as missing.
    auto nulls =
        decoder
            ->Decode(ServerResponse(R"({"timestamp":null,"message":null,"data":{"sessionid":null}})", Key40))
            ->Get<GateOpen::ResponseBody>();
    ASSERT_TRUE(nulls);
    EXPECT_EQ(nulls->Timestamp(), 0);
    EXPECT_EQ(nulls->Message(), "");
    EXPECT_EQ(nulls->data.Sessionid(), "");
}

TEST_F(WireFormatTest, ResultHeaderIsA32BitDecimalWithOneSign)
{
    struct Case
    {
        const char* header;
        std::optional<int> result;
    };
    const Case cases[] = {
        {"0", 0},
        {"+0", 0},
        {"-0", 0},
        {" 10001 ", 10001},
        {"-5", -5},
        {"+5", 5},
        {"2147483647", 2147483647},
        {"-2147483648", INT32_MIN},
        {"+-5", {}},
        {"+-0", {}},
        {"-+0", {}},
        {"--1", {}},
        {"++1", {}},
        {"+", {}},
        {"-", {}},
        {"", {}},
        {"2147483648", {}},
        {"-2147483649", {}},
        {"5x", {}},
        {"0x10", {}},
        {"1 2", {}},
        {"\x9a", {}},
    };
    auto activity = std::make_shared<NetworkActivity>(Key40);
    auto decoder = NetworkManager::BuildDecoder(activity);
    const Bytes wire = Wire::GzipCompress(ToBytes(Wire::EncryptBody(ToBytes(R"({"timestamp":1})"), Key40)));
    for (const auto& c : cases)
    {
        EXPECT_EQ(NetworkResponse::ParseResult(c.header), c.result) << c.header;
        HeaderMap headers;
        headers.Add("QNF_RESULT", c.header);
        headers.Add("QNFHASH", Wire::HmacSha256Hex(Key40, wire));
        auto command = std::make_shared<GateOpen>();
        NetworkResponse response(command, decoder, ReceivedResponse{wire, headers}, "", {});
        if (c.result == 0)
        {
            EXPECT_FALSE(response.Exception()) << c.header;
            continue;
        }
        ASSERT_TRUE(response.Exception()) << c.header;
        if (!c.result)
            EXPECT_EQ(response.Exception()->ClientErrorType(), ClientErrorType::InvalidResponseHeader)
                << c.header;
        else
            EXPECT_EQ(response.Exception()->ErrorId(), *c.result) << c.header;
    }
}

TEST_F(WireFormatTest, ResponseFailuresInOrderOfPrecedence)
{
    auto activity = std::make_shared<NetworkActivity>(Key40);
    auto decoder = NetworkManager::BuildDecoder(activity, 1024 * 1024);
    const std::string json = R"({"timestamp":1,"message":"","data":{}})";
    auto withBody = [&](Bytes wire, bool sign = true)
    {
        HeaderMap headers;
        if (sign)
            headers.Add("QNFHASH", Wire::HmacSha256Hex(Key40, wire));
        return HttpData::FromWWW(ReceivedResponse{std::move(wire), headers});
    };
    const Bytes good = Wire::GzipCompress(ToBytes(Wire::EncryptBody(ToBytes(json), Key40)));
    std::string upper = Wire::HmacSha256Hex(Key40, good);
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));

    struct Case
    {
        const char* name;
        HttpDataPtr data;
        ClientErrorType expected;
    };
    const std::vector<Case> cases = {
        {"no hash header", withBody(good, false), ClientErrorType::InvalidResponseHash},
        {"upper-case hash", ServerResponse(json, Key40, upper), ClientErrorType::InvalidResponseHash},
        {"hash under another key", ServerResponse(json, Key40, Wire::HmacSha256Hex("other", good)),
         ClientErrorType::InvalidResponseHash},
        {"not gzip", withBody(ToBytes(Wire::EncryptBody(ToBytes(json), Key40))),
         ClientErrorType::FailedDecompress},
        {"truncated gzip", withBody(Bytes(good.begin(), good.begin() + 12)),
         ClientErrorType::FailedDecompress},
        {"past the size limit", withBody(Wire::GzipCompress(Bytes(2 * 1024 * 1024, 'a'))),
         ClientErrorType::FailedDecompress},
        {"gzip of non-Base64", withBody(Wire::GzipCompress(ToBytes("not base64 at all!"))),
         ClientErrorType::FailedDecrypt},
        {"shorter than an IV", withBody(Wire::GzipCompress(ToBytes(QN::Base64::Encode(Bytes(8, 1))))),
         ClientErrorType::FailedDecrypt},
        {"wrong padding", withBody(Wire::GzipCompress(ToBytes(QN::Base64::Encode(Bytes(48, 7))))),
         ClientErrorType::FailedDecrypt},
        {"not JSON", ServerResponse("hello", Key40), ClientErrorType::FailedParse},
        {"JSON array", ServerResponse("[1,2]", Key40), ClientErrorType::FailedParse},
        {"member of the wrong kind", ServerResponse(R"({"timestamp":"soon"})", Key40),
         ClientErrorType::FailedParse},
        {"timestamp of 2^63", ServerResponse(R"({"timestamp":9223372036854775808})", Key40),
         ClientErrorType::FailedParse},
        {"timestamp of 2^63 as a fraction", ServerResponse(R"({"timestamp":9223372036854775808.0})", Key40),
         ClientErrorType::FailedParse},
        {"100,000 levels deep",
         ServerResponse(R"({"x":)" + std::string(100000, '[') + std::string(100000, ']') +
                            R"(,"timestamp":1,"message":""})",
                        Key40),
         ClientErrorType::FailedParse},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TypeOf([&] { decoder->Decode(c.data)->Get<UserEntry::ResponseBody>(); }), c.expected)
            << c.name;
}

TEST_F(WireFormatTest, DecoderReadsTheKeyAtDecodingTime)
{
    auto activity = std::make_shared<NetworkActivity>("request-key-request-key-request-key-!!");
    auto decoder = NetworkManager::BuildDecoder(activity);
    const std::string json = R"({"timestamp":1})";
    HttpDataPtr underInitial = ServerResponse(json, Key40);
    EXPECT_EQ(TypeOf([&] { decoder->Decode(underInitial); }), ClientErrorType::InvalidResponseHash);
    activity->Initialize(Key40);
    EXPECT_EQ(TypeOf([&] { decoder->Decode(ServerResponse(json, Key40)); }), ClientErrorType::None);
}

TEST_F(WireFormatTest, SignatureMismatchIsLoggedOnlyInDebugMode)
{
    const std::string json = R"({"timestamp":1})";
    for (bool debug : {false, true})
    {
        SetDebugMode(debug);
        QN::QNDebug::BasicLogObject().Clear();
        EXPECT_THROW(
            ResponseDecorder::CheckHashSHA256(ServerResponse(json, Key40, std::string(64, 'a')), Key40),
            NetworkException);
        const auto& logs = QN::QNDebug::BasicLogObject().Logs();
        ASSERT_EQ(logs.size(), debug ? 1u : 0u);
        if (debug)
        {
            EXPECT_EQ(logs[0].rfind("<color=red>Conflicted Hash: [Server] != [Client]\n" +
                                        std::string(64, 'a') + "!=",
                                    0),
                      0u);
        }
    }
}

TEST_F(WireFormatTest, DoHookSeesDataOncePerDecodeBeforeTheSource)
{
    std::vector<std::string> calls;
    auto src = ResponseDecorder::Create(
        [&](HttpDataPtr, const RecordType&)
        {
            calls.push_back("src");
            return std::any();
        },
        nullptr);
    auto decoder = ResponseDecorder::Do(src, [&](HttpDataPtr) { calls.push_back("action"); });
    auto decoded = decoder->Decode(ServerResponse("{}", Key40));
    EXPECT_EQ(calls, (std::vector<std::string>{"action"}));
    EXPECT_EQ(decoded->Get<UserEntry::ResponseBody>(), nullptr);
    EXPECT_EQ(calls, (std::vector<std::string>{"action", "src"}));
}

TEST(WirePrimitivesTest, GzipRoundTripsHmacAndComparison)
{
    for (std::size_t n = 0; n < 8; ++n)
    {
        Bytes bytes(n);
        for (std::size_t i = 0; i < n; ++i)
            bytes[i] = static_cast<std::uint8_t>(i * 37 + 250);
        EXPECT_EQ(Wire::GzipDecompress(Wire::GzipCompress(bytes)), bytes);
    }
    EXPECT_THROW(Wire::GzipDecompress({}), std::runtime_error);
    EXPECT_EQ(Wire::HmacSha256Hex("key", ToBytes("The quick brown fox jumps over the lazy dog")),
              "f7bc83f430538424b13298e6aa6fb143ef4d59a14946175997479dbc2d1a3cd8");
    EXPECT_TRUE(Wire::ConstantTimeEquals("abc", "abc"));
    EXPECT_FALSE(Wire::ConstantTimeEquals("abc", "abd"));
    EXPECT_FALSE(Wire::ConstantTimeEquals("abc", "abcd"));
}
