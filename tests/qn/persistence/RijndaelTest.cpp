// The table-driven block cipher against independently computed vectors for
// every block and key size, and against OpenSSL's AES for 128-bit blocks.
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "qn/persistence/CryptoError.h"
#include "qn/persistence/Rijndael.h"

namespace
{

using Bytes = std::vector<std::uint8_t>;

Bytes FromHex(const std::string& hex)
{
    Bytes out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

// One known answer. The sizes are in bits and the data is in raw bytes, already converted from the
// hex text of the file.
struct Vector
{
    int blockBits;
    int keyBits;
    Bytes key, iv, plain, cipher;
};

std::vector<Vector> LoadVectors()
{
    std::ifstream in(std::string(QUORL_TEST_DATA_DIR) + "/persistence/rijndael_vectors.txt");
    std::vector<Vector> vectors;
    std::string line;
    // A file that cannot be opened makes the first read fail, so the function returns an empty
    // list instead of throwing. The caller has to check the count.
    while (std::getline(in, line))
    {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        Vector v;
        std::string key, iv, plain, cipher;
        // The fields are separated by white space and must come in exactly this order: block bits,
        // key bits, key, IV, plain text, cipher text.
        fields >> v.blockBits >> v.keyBits >> key >> iv >> plain >> cipher;
        v.key = FromHex(key);
        v.iv = FromHex(iv);
        v.plain = FromHex(plain);
        v.cipher = FromHex(cipher);
        vectors.push_back(v);
    }
    return vectors;
}

TEST(Rijndael, MatchesKnownAnswerVectorsForEveryBlockAndKeySize)
{
    auto vectors = LoadVectors();
    // Without this check a missing file would leave the loop below with nothing to do, and the
    // test would pass.
    ASSERT_EQ(vectors.size(), 18u) << "rijndael_vectors.txt is missing or incomplete";
    for (const auto& v : vectors)
    {
        SCOPED_TRACE("block " + std::to_string(v.blockBits) + ", key " + std::to_string(v.keyBits));
        QN::Rijndael cipher(v.key, v.blockBits);
        // The larger of the block and key sizes decides the number of rounds: a 192-bit block with
        // a 128-bit key gives 192 / 32 + 6 = 12.
        EXPECT_EQ(cipher.Rounds(), std::max(v.blockBits, v.keyBits) / 32 + 6);

        Bytes data = v.plain;
        Bytes iv = v.iv;
        cipher.EncryptCbc(data, iv);
        EXPECT_EQ(data, v.cipher);

        // EncryptCbc works in place and moves the IV on to the next chaining value, so the
        // original IV has to be put back before decrypting.
        iv = v.iv;
        cipher.DecryptCbc(data, iv);
        EXPECT_EQ(data, v.plain);
    }
}

TEST(Rijndael, EncryptingInPiecesChainsLikeOneCall)
{
    // Five 32-byte blocks. The split below into 64 and 96 bytes falls on a block edge, as it must,
    // because partial blocks are refused.
    Bytes key(32, 7), iv(32, 9), data(32 * 5);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(i * 31);
    QN::Rijndael cipher(key, 256);
    Bytes whole = data, wholeIV = iv;
    cipher.EncryptCbc(whole, wholeIV);
    Bytes pieces = data, chain = iv;
    cipher.EncryptCbc(std::span(pieces).first(64), chain);
    cipher.EncryptCbc(std::span(pieces).subspan(64), chain);
    EXPECT_EQ(pieces, whole);
    // After a call the IV argument holds the value that the next block would be chained to. Data
    // can be encrypted in pieces only if the same variable is handed on from call to call.
    EXPECT_EQ(chain, wholeIV);
}

TEST(Rijndael, AgreesWithOpenSslAesOnRandomInputs)
{
    for (int keyBytes : {16, 24, 32})
    {
        const EVP_CIPHER* evp = keyBytes == 16   ? EVP_aes_128_cbc()
                                : keyBytes == 24 ? EVP_aes_192_cbc()
                                                 : EVP_aes_256_cbc();
        for (int trial = 0; trial < 20; ++trial)
        {
            // The trial number varies the length from 1 to 7 whole blocks, 16 to 112 bytes. No
            // padding is needed on either side, so it is switched off in OpenSSL below.
            Bytes key(static_cast<std::size_t>(keyBytes)), iv(16), data(16 * (1 + trial % 7));
            RAND_bytes(key.data(), keyBytes);
            RAND_bytes(iv.data(), 16);
            RAND_bytes(data.data(), static_cast<int>(data.size()));

            Bytes expected(data.size() + 16);
            EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
            int n = 0, last = 0;
            EVP_EncryptInit_ex(ctx, evp, nullptr, key.data(), iv.data());
            EVP_CIPHER_CTX_set_padding(ctx, 0);
            EVP_EncryptUpdate(ctx, expected.data(), &n, data.data(), static_cast<int>(data.size()));
            EVP_EncryptFinal_ex(ctx, expected.data() + n, &last);
            EVP_CIPHER_CTX_free(ctx);
            expected.resize(static_cast<std::size_t>(n + last));

            Bytes ours = data, chain = iv;
            // The data is copied because encryption overwrites it, and the IV because it is
            // advanced. A new cipher object for each direction shows that decryption needs nothing
            // left over from encryption.
            QN::Rijndael(key, 128).EncryptCbc(ours, chain);
            ASSERT_EQ(ours, expected) << "key " << keyBytes * 8 << " bits, trial " << trial;
            chain = iv;
            QN::Rijndael(key, 128).DecryptCbc(ours, chain);
            ASSERT_EQ(ours, data);
        }
    }
}

TEST(Rijndael, RefusesBadSizesWithTheReason)
{
    struct Case
    {
        std::size_t keyBytes;
        int blockBits;
        QN::CryptoError::Kind kind;
        const char* inMessage;
    };
    const Case cases[] = {
        {15, 128, QN::CryptoError::Kind::InvalidKeySize, "15 bytes"},
        {0, 256, QN::CryptoError::Kind::InvalidKeySize, "0 bytes"},
        {33, 256, QN::CryptoError::Kind::InvalidKeySize, "33 bytes"},
        {16, 64, QN::CryptoError::Kind::InvalidBlockSize, "64 bits"},
        {16, 160, QN::CryptoError::Kind::InvalidBlockSize, "160 bits"},
    };
    for (const auto& c : cases)
    {
        // The key is all zeros; only its length matters, since the constructor has to refuse the
        // sizes before any data is given.
        Bytes key(c.keyBytes);
        try
        {
            QN::Rijndael cipher(key, c.blockBits);
            ADD_FAILURE() << "accepted key " << c.keyBytes << " block " << c.blockBits;
        }
        catch (const QN::CryptoError& e)
        {
            EXPECT_EQ(e.ErrorKind(), c.kind);
            EXPECT_NE(std::string(e.what()).find(c.inMessage), std::string::npos) << e.what();
        }
    }

    // Blocks of 192 bits are 24 bytes. The first call has a whole block of data but an IV of only
    // 16 bytes; the second has a correct IV but 30 bytes of data, so each fails for one reason
    // only.
    QN::Rijndael cipher(Bytes(16), 192);
    Bytes shortIV(16), data(24);
    EXPECT_THROW(cipher.EncryptCbc(data, shortIV), QN::CryptoError);
    Bytes iv(24), partial(30);
    EXPECT_THROW(cipher.DecryptCbc(partial, iv), QN::CryptoError);
}

} // namespace
