// The three cipher families: lengths and paddings, refused arguments,
// interoperability with standard AES-CBC, and the password family.
#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include "qn/persistence/Base64.h"
#include "qn/persistence/Encrypter.h"

namespace
{

using QN::ByteArray;
using QN::CryptoError;
using QN::Encrypter;
using QN::EncrypterExtension;

const std::string Key16 = "0123456789abcdef";
const std::string Key24 = "0123456789abcdefghijklmn";
const std::string Key32 = "0123456789abcdefghijklmnopqrstuv";

// Repeatable test data: byte i is i * 7 + seed * 13 + 1 modulo 256, so seed 1 starts with 14, 21,
// 28. The first zero with that seed is at index 254, so in a shorter plain text a zero in the
// decrypted result can only come from padding.
ByteArray Pattern(std::size_t n, int seed = 1)
{
    ByteArray b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 7 + static_cast<std::size_t>(seed) * 13 + 1);
    return b;
}

// Reads two digits at a time. A lone last digit is dropped, because the loop needs a full pair,
// and std::stoul throws if a pair does not start with a number.
ByteArray FromHex(const std::string& hex)
{
    ByteArray out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    return out;
}

ByteArray Bytes(const std::string& s)
{
    return ByteArray(s.begin(), s.end());
}

// A conforming AES-CBC implementation called directly: OpenSSL's EVP with its
// own padding switch.
ByteArray EvpCbc(bool encrypt, const ByteArray& in, const std::string& key, const ByteArray& iv, bool pkcs7)
{
    // Any size other than 16 or 24 selects AES-256, so the caller must pass exactly 16, 24 or 32
    // key bytes: EVP takes a bare pointer and cannot notice a short key.
    const EVP_CIPHER* cipher = key.size() == 16   ? EVP_aes_128_cbc()
                               : key.size() == 24 ? EVP_aes_192_cbc()
                                                  : EVP_aes_256_cbc();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    // CBC output exceeds its input by one 16-byte block at most, so 32 spare bytes are enough for
    // Update and Final together.
    ByteArray out(in.size() + 32);
    int n = 0, last = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(key.data()), iv.data(),
                      encrypt ? 1 : 0);
    // The padding switch belongs after the init call and before any data. With padding off, Final
    // fails unless the input is a whole number of 16-byte blocks, and the check on ok reports
    // that.
    EVP_CIPHER_CTX_set_padding(ctx, pkcs7 ? 1 : 0);
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    int ok = EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    EXPECT_EQ(ok, 1);
    // n counts what Update wrote and last what Final appended. When decrypting with PKCS#7, Final
    // leaves out the padding, so the result has the length of the plain text.
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

// Runs f and expects a CryptoError of the given kind whose text contains inMessage. A call that
// returns normally is recorded as a failure under its label, and an exception of another type is
// not caught here, so it ends the calling test as a failure.
template <class F>
void ExpectCryptoError(F&& f, CryptoError::Kind kind, const std::string& inMessage, const std::string& label)
{
    try
    {
        f();
        ADD_FAILURE() << label << ": no error";
    }
    catch (const CryptoError& e)
    {
        EXPECT_EQ(e.ErrorKind(), kind) << label << ": " << e.what();
        EXPECT_NE(std::string(e.what()).find(inMessage), std::string::npos) << label << ": " << e.what();
    }
}

// Zero padding rounds the length up to the next whole block and adds nothing to an exact multiple:
// with 32-byte blocks, 32 bytes stay 32, 33 become 64 and 100 become 128. Empty input gives empty
// output.
TEST(Encrypter, ZeroPaddingLengthsForEveryBlockSize)
{
    struct Case
    {
        std::size_t plain;
        int blockBits;
        std::size_t cipher;
    };
    const Case cases[] = {
        {0, 128, 0},  {5, 128, 16},  {16, 128, 16}, {17, 128, 32},   {32, 128, 32},
        {0, 192, 0},  {5, 192, 24},  {24, 192, 24}, {25, 192, 48},   {0, 256, 0},
        {5, 256, 32}, {32, 256, 32}, {33, 256, 64}, {100, 256, 128},
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.plain) + " bytes, block " + std::to_string(c.blockBits));
        for (const std::string& key : {Key16, Key24, Key32})
        {
            ByteArray plain = Pattern(c.plain);
            ByteArray iv = Encrypter::GetIV(c.blockBits);
            ByteArray cipher = Encrypter::Encrypt(plain, key, iv, c.blockBits);
            ASSERT_EQ(cipher.size(), c.cipher);
            ByteArray back = Encrypter::Decrypt(cipher, key, iv, c.blockBits);
            // Zero padding does not record how long the plain text was, so decryption returns the
            // full padded length. The size is asserted first because std::equal below reads
            // plain.size() bytes from back without a bound of its own.
            ASSERT_EQ(back.size(), c.cipher);
            EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
            EXPECT_TRUE(std::all_of(back.begin() + static_cast<std::ptrdiff_t>(c.plain), back.end(),
                                    [](std::uint8_t b) { return b == 0; }));
        }
    }
}

// PKCS#7 adds between 1 and 16 bytes, so a full block gains another one: 15 bytes give 16, but 16
// give 32.
TEST(Encrypter, AesPkcs7LengthsAndZeroedPadding)
{
    struct Case
    {
        std::size_t plain;
        std::size_t cipher;
    };
    const Case cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {31, 32}, {32, 48}};
    for (const auto& c : cases)
    {
        SCOPED_TRACE(std::to_string(c.plain) + " bytes");
        ByteArray plain = Pattern(c.plain);
        ByteArray iv = Encrypter::GetIVForAES();
        ByteArray cipher = Encrypter::EncryptByAES(plain, Key32, iv);
        ASSERT_EQ(cipher.size(), c.cipher);
        ByteArray back = Encrypter::DecryptByAES(cipher, Key32, iv);
        // DecryptByAES checks the padding but does not cut it off: the result keeps the length of
        // the cipher text, with the padding bytes replaced by zeros. A caller has to know the real
        // length or trim the zeros itself.
        ASSERT_EQ(back.size(), c.cipher);
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
        EXPECT_TRUE(std::all_of(back.begin() + static_cast<std::ptrdiff_t>(c.plain), back.end(),
                                [](std::uint8_t b) { return b == 0; }));
    }
}

TEST(Encrypter, TextFormsAreBase64AndKeepTrailingZeros)
{
    ByteArray iv = Encrypter::GetIV(128);
    // The é takes two bytes in UTF-8, so the text is 6 bytes long and 10 zero bytes fill the
    // 16-byte block. The string overload returns those zeros as part of the text.
    std::string cipherText = Encrypter::Encrypt(std::string("héllo"), Key16, iv, 128);
    EXPECT_EQ(QN::Base64::Decode(cipherText).size(), 16u);
    std::string back = Encrypter::Decrypt(cipherText, Key16, iv, 128);
    ASSERT_EQ(back.size(), 16u);
    EXPECT_EQ(back.substr(0, 6), "héllo");
    EXPECT_EQ(back.substr(6), std::string(10, '\0'));
}

TEST(Encrypter, DefaultsSelectRijndaelWith256BitBlocksAndRoundTrip)
{
    const std::string text = "the defaults are not AES";
    ByteArray iv = Encrypter::GetIV();
    EXPECT_EQ(iv.size(), 32u);
    std::string cipherText = Encrypter::Encrypt(text, Key32, iv);
    ByteArray cipher = QN::Base64::Decode(cipherText);
    EXPECT_EQ(cipher.size(), 32u);
    EXPECT_EQ(cipher, Encrypter::Encrypt(Bytes(text), Key32, iv, 256));
    // The text is 24 bytes, which pads to 32 with either 16-byte or 32-byte blocks, so the size
    // alone would not show which block size the default uses. Comparing the contents with both
    // explicit block sizes settles it.
    EXPECT_NE(cipher, Encrypter::Encrypt(Bytes(text), Key32, ByteArray(iv.begin(), iv.begin() + 16), 128));
    EXPECT_EQ(Encrypter::Decrypt(cipherText, Key32, iv).substr(0, text.size()), text);
}

TEST(Encrypter, WithoutAnIVOnlyTheFirstBlockIsLost)
{
    // A random IV the caller never sees: CBC still recovers blocks 2 onwards.
    ByteArray plain = Pattern(64);
    ByteArray cipher = Encrypter::Encrypt(plain, Key16, std::nullopt, 128);
    ByteArray back = Encrypter::Decrypt(cipher, Key16, std::nullopt, 128);
    // In CBC a plain block is the decrypted cipher block XORed with the cipher block before it,
    // and only the first one uses the IV. A wrong IV therefore damages bytes 0 to 15 and leaves
    // bytes 16 to 63 intact.
    EXPECT_TRUE(std::equal(plain.begin() + 16, plain.end(), back.begin() + 16));
    EXPECT_NE(Encrypter::Encrypt(plain, Key16, std::nullopt, 128), cipher);
}

TEST(Encrypter, FreshIVsEveryCall)
{
    for (int bits : {128, 192, 256})
    {
        // The set keeps distinct values only, so a size of 8 means that no IV came twice. A chance
        // repeat among random values of 16 bytes or more is too unlikely to disturb the test.
        std::set<ByteArray> seen;
        for (int i = 0; i < 8; ++i)
        {
            ByteArray iv = Encrypter::GetIV(bits);
            EXPECT_EQ(iv.size(), static_cast<std::size_t>(bits / 8));
            seen.insert(iv);
        }
        EXPECT_EQ(seen.size(), 8u) << bits;
    }
    ByteArray a = Encrypter::GetIVForAES(), b = Encrypter::GetIVForAES();
    EXPECT_EQ(a.size(), 16u);
    EXPECT_NE(a, b);
}

// The limit counts UTF-8 bytes, not characters: eight é make a valid 16-byte key, while 16
// characters ending in é make 17 bytes and are refused.
TEST(Encrypter, UtfEightKeyLengthsDecideTheKeySize)
{
    struct Case
    {
        const char* key;
        bool accepted;
        const char* inMessage;
    };
    const Case cases[] = {
        {"0123456789abcdef", true, ""},
        {"0123456789abcdeé", false, "17 bytes"}, // 16 characters, 17 bytes
        {"éééééééé", true, ""},                  // 8 characters, 16 bytes
        {"日本語の鍵です0", false, "22 bytes"},  // 8 characters, 22 bytes
        {"日本語の鍵です012", true, ""},         // 10 characters, 24 bytes
        {"0123456789abcdefghijklmn", true, ""},
        {"0123456789abcdefghijklmnopqrstuv", true, ""},
        {"", false, "0 bytes"},
        {"short", false, "5 bytes"},
        {"0123456789abcdefghijklmnopqrstuvw", false, "33 bytes"},
    };
    for (const auto& c : cases)
    {
        std::string key = c.key;
        bool validLength = key.size() == 16 || key.size() == 24 || key.size() == 32;
        // Checks the table row itself before it is used. If the source were saved or compiled in
        // another encoding, the literals would have other lengths, and this message would point at
        // the row instead of at the encrypter.
        ASSERT_EQ(validLength, c.accepted) << "table row for \"" << key << "\" is " << key.size() << " bytes";
        ByteArray iv = Encrypter::GetIV(128);
        if (c.accepted)
        {
            ByteArray cipher = Encrypter::Encrypt(Pattern(20), key, iv, 128);
            EXPECT_EQ(Encrypter::Decrypt(cipher, key, iv, 128).size(), 32u);
            // The key bytes are used as they are: standard AES of that key size.
            ByteArray padded = Pattern(20);
            // The 20 bytes are filled up to 32 by hand and EVP's own padding is off, so both sides
            // encrypt the same two blocks and the results can be compared byte for byte.
            padded.resize(32, 0);
            EXPECT_EQ(cipher, EvpCbc(true, padded, key, iv, false)) << key;
        }
        else
        {
            // Both the Rijndael and the AES entry points must refuse the key with the same kind
            // and report its length in bytes.
            ExpectCryptoError([&] { Encrypter::Encrypt(Pattern(20), key, iv, 128); },
                              CryptoError::Kind::InvalidKeySize, c.inMessage, key);
            ExpectCryptoError([&] { Encrypter::EncryptByAES(Pattern(20), key, iv); },
                              CryptoError::Kind::InvalidKeySize, c.inMessage, key);
        }
    }
}

TEST(Encrypter, RefusedArgumentsNameTheProblem)
{
    using K = CryptoError::Kind;
    const ByteArray iv16 = Encrypter::GetIV(128);
    const ByteArray iv32 = Encrypter::GetIV(256);
    struct Case
    {
        const char* label;
        std::function<void()> call;
        K kind;
        const char* inMessage;
    };
    // Apart from the fault named in its label, a row passes valid arguments, so the expected error
    // cannot be hidden by another one. 48 bytes are three blocks of 16 but one and a half of 32,
    // hence a partial block. An empty AES input is a whole number of blocks, yet it lacks the
    // padding PKCS#7 requires, so its kind is BadPadding. The lambdas hold references to the IVs
    // above and must run before this scope ends.
    const Case cases[] = {
        {"Rijndael block 64", [&] { Encrypter::Encrypt(Pattern(4), Key16, iv16, 64); }, K::InvalidBlockSize,
         "64 bits"},
        {"GetIV block 100", [] { Encrypter::GetIV(100); }, K::InvalidBlockSize, "100 bits"},
        {"AES block 256", [&] { Encrypter::EncryptByAES(Pattern(4), Key32, iv32, 256); }, K::InvalidBlockSize,
         "only 128"},
        {"GetIVForAES block 192", [] { Encrypter::GetIVForAES(192); }, K::InvalidBlockSize, "192 bits"},
        {"IV of 16 for block 256", [&] { Encrypter::Encrypt(Pattern(4), Key16, iv16, 256); }, K::InvalidIV,
         "16 bytes"},
        {"IV of 32 for AES", [&] { Encrypter::DecryptByAES(ByteArray(16), Key32, iv32); }, K::InvalidIV,
         "32 bytes"},
        {"empty IV", [&] { Encrypter::Decrypt(ByteArray(16), Key16, ByteArray{}, 128); }, K::InvalidIV,
         "0 bytes"},
        {"partial block", [&] { Encrypter::Decrypt(ByteArray(20), Key16, iv16, 128); }, K::PartialBlock,
         "20 bytes"},
        {"partial 256 block", [&] { Encrypter::Decrypt(ByteArray(48), Key16, iv32, 256); }, K::PartialBlock,
         "48 bytes"},
        {"AES partial block", [&] { Encrypter::DecryptByAES(ByteArray(17), Key32, iv16); }, K::PartialBlock,
         "17 bytes"},
        {"AES empty", [&] { Encrypter::DecryptByAES(ByteArray{}, Key32, iv16); }, K::BadPadding, "empty"},
        {"bad Base64", [&] { Encrypter::Decrypt(std::string("not*base64"), Key16, iv16, 128); }, K::BadBase64,
         "Base64"},
        {"short salt", [] { EncrypterExtension::EncryptByPassword("pw", "1234567", std::string("x")); },
         K::ShortSalt, "7 bytes"},
        {"password key size",
         [] { EncrypterExtension::EncryptByPassword("pw", "12345678", std::string("x"), 100); },
         K::InvalidKeySize, "100 bits"},
        {"password block size",
         [] { EncrypterExtension::EncryptByPassword("pw", "12345678", std::string("x"), 256, 64); },
         K::InvalidBlockSize, "64 bits"},
    };
    for (const auto& c : cases)
        ExpectCryptoError(c.call, c.kind, c.inMessage, c.label);
}

TEST(Encrypter, WrongKeyFailsAesPaddingButNotZeroPadding)
{
    // Whether a wrong key leaves valid-looking PKCS#7 padding (about 1 time in
    // 256) depends on the key and the cipher text only: the record spans two
    // blocks, so the IV given to the decryption never reaches the padding. A
    // record encrypted under a random IV therefore let every wrong key pass
    // in 1 run of 256; here the record, its IV and the wrong keys are fixed.
    const ByteArray fixedIV = Bytes("0123456789abcdef");
    // The record is 18 bytes, so PKCS#7 adds 14 and the cipher text is two blocks long.
    ByteArray cipher = Encrypter::EncryptByAES(Bytes("some secret record"), Key32, fixedIV);
    int refused = 0;
    for (std::size_t i = 0; i < 20; ++i)
    {
        std::string otherKey = Key32;
        // Key32 contains no capital X, so each of the 20 keys differs from the right one in
        // exactly one byte. Changing the record, the IV or these keys could bring in a key whose
        // garbage happens to end in valid padding, and the test would then fail.
        otherKey[i] = 'X';
        try
        {
            Encrypter::DecryptByAES(cipher, otherKey, fixedIV);
            ADD_FAILURE() << "key with 'X' at " << i << " was accepted";
        }
        catch (const CryptoError& e)
        {
            EXPECT_EQ(e.ErrorKind(), CryptoError::Kind::BadPadding);
            EXPECT_NE(std::string(e.what()).find("Padding is invalid"), std::string::npos);
            ++refused;
        }
    }
    EXPECT_EQ(refused, 20);

    // Zero padding has nothing to check, so a wrong key never fails. The fixed
    // IV keeps the garbage fixed too: with a random one its last byte is zero
    // (and stripped as padding) about 1 time in 256.
    ByteArray zeroCipher = Encrypter::Encrypt(Bytes("some secret record"), Key16, fixedIV, 128);
    std::string otherKey16 = Key16;
    otherKey16[0] = 'X';
    EXPECT_EQ(Encrypter::Decrypt(zeroCipher, otherKey16, fixedIV, 128).size(), zeroCipher.size());
}

TEST(Encrypter, CallsFromManyThreadsDoNotInterfere)
{
    ByteArray plain = Pattern(1000);
    ByteArray iv32 = Encrypter::GetIV(256), iv16 = Encrypter::GetIVForAES();
    const ByteArray expectedRijndael = Encrypter::Encrypt(plain, Key32, iv32, 256);
    const ByteArray expectedAes = Encrypter::EncryptByAES(plain, Key32, iv16);
    // One slot per thread. A thread writes only its own slot and the vector is not resized while
    // they run, so no lock is needed; the plain text, the IVs and the expected results are only
    // read.
    std::vector<int> mismatches(4, 0);
    std::vector<std::thread> threads;
    // The index is captured by value because the loop variable moves on while the threads are
    // running; a shared reference would let threads count in each other's slots or past the end.
    for (std::size_t t = 0; t < mismatches.size(); ++t)
        threads.emplace_back(
            [&, t]
            {
                for (int i = 0; i < 200; ++i)
                {
                    mismatches[t] += Encrypter::Encrypt(plain, Key32, iv32, 256) != expectedRijndael;
                    mismatches[t] += Encrypter::EncryptByAES(plain, Key32, iv16) != expectedAes;
                    ByteArray back = Encrypter::Decrypt(expectedRijndael, Key32, iv32, 256);
                    // Only the 1000 original bytes are compared, as the decrypted data is padded
                    // to 1024.
                    mismatches[t] += !std::equal(plain.begin(), plain.end(), back.begin());
                }
            });
    // Every thread has to be joined before the counts are read and before the locals it refers to
    // go out of scope. Destroying a std::thread that is still joinable would end the process.
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(mismatches, std::vector<int>(4, 0));
}

// NIST SP 800-38A, F.2.1 (AES-128-CBC) and F.2.5 (AES-256-CBC).
const ByteArray NistIV = FromHex("000102030405060708090a0b0c0d0e0f");
// Four whole 16-byte blocks: zero padding adds nothing to them and PKCS#7 adds one full block,
// which is why the two tests below expect different lengths.
const ByteArray NistPlain = FromHex("6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
                                    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710");

TEST(EncrypterInterop, Aes128ZeroPaddingMatchesTheStandardVectors)
{
    // The temporary array lives until the end of this statement, long enough for the string to
    // copy from it. The explicit length of 16 is needed because the bytes are not zero terminated.
    std::string key(reinterpret_cast<const char*>(FromHex("2b7e151628aed2a6abf7158809cf4f3c").data()), 16);
    ByteArray expected = FromHex("7649abac8119b246cee98e9b12e9197d5086cb9b507219ee95db113a917678b2"
                                 "73bed6b8e3c1743b7116e69e222295163ff1caa1681fac09120eca307586e1a7");
    EXPECT_EQ(Encrypter::Encrypt(NistPlain, key, NistIV, 128), expected);
    EXPECT_EQ(Encrypter::Decrypt(expected, key, NistIV, 128), NistPlain);
}

TEST(EncrypterInterop, Aes256Pkcs7MatchesTheStandardVectors)
{
    ByteArray keyBytes = FromHex("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4");
    std::string key(keyBytes.begin(), keyBytes.end());
    ByteArray expected = FromHex("f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
                                 "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b");
    ByteArray cipher = Encrypter::EncryptByAES(NistPlain, key, NistIV);
    // 64 bytes of plain text and a full padding block of 16. The expected vector holds only the
    // first 64 bytes, so the comparison below stops there and does not cover the padding block.
    ASSERT_EQ(cipher.size(), 80u);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), cipher.begin()));
}

TEST(EncrypterInterop, DecryptsWhatStandardAesEncryptsAndTheReverse)
{
    // The lengths sit on and around the block edges, where padding mistakes show: nothing at all,
    // one byte, one short of a block, exactly one block, and several blocks with a remainder.
    for (std::size_t length : {0u, 1u, 15u, 16u, 33u, 100u})
    {
        SCOPED_TRACE(length);
        ByteArray plain = Pattern(length, 3);
        ByteArray iv = Encrypter::GetIVForAES();

        // AES-256 with PKCS#7 both ways.
        ByteArray theirs = EvpCbc(true, plain, Key32, iv, true);
        ByteArray mine = Encrypter::EncryptByAES(plain, Key32, iv);
        EXPECT_EQ(mine, theirs);
        ByteArray back = Encrypter::DecryptByAES(theirs, Key32, iv);
        // Only the first length bytes are compared, because DecryptByAES returns the zeroed
        // padding too. EvpCbc in the opposite direction removes the padding, so its result must
        // equal the plain text exactly.
        EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));
        EXPECT_EQ(EvpCbc(false, mine, Key32, iv, true), plain);

        // AES-128 with zero padding both ways (the other side pads by hand).
        ByteArray padded = plain;
        // Rounds up to whole blocks: 33 becomes 48 and 0 stays 0, so the empty case sends no data
        // through either side.
        padded.resize((length + 15) / 16 * 16, 0);
        ByteArray theirsZero = EvpCbc(true, padded, Key16, iv, false);
        EXPECT_EQ(Encrypter::Encrypt(plain, Key16, iv, 128), theirsZero);
        EXPECT_EQ(Encrypter::Decrypt(theirsZero, Key16, iv, 128), padded);
    }
}

TEST(EncrypterExtension, PasswordFamilyDerivesKeyThenIVFromOneStream)
{
    const std::string password = "correct horse", salt = "saltsalt";
    ByteArray material(64);
    // The reference derivation is PBKDF2 with HMAC-SHA1 and 1000 iterations. Its 64 bytes are
    // split into a 32-byte key followed by a 32-byte IV, the sizes EncryptByPassword uses by
    // default. A change to the iteration count, the hash or the order would make data encrypted
    // earlier unreadable.
    ASSERT_EQ(PKCS5_PBKDF2_HMAC_SHA1(password.data(), static_cast<int>(password.size()),
                                     reinterpret_cast<const unsigned char*>(salt.data()),
                                     static_cast<int>(salt.size()), 1000, 64, material.data()),
              1);
    std::string key(material.begin(), material.begin() + 32);
    ByteArray iv(material.begin() + 32, material.end());

    ByteArray plain = Pattern(45);
    ByteArray cipher = EncrypterExtension::EncryptByPassword(password, salt, plain);
    EXPECT_EQ(cipher, Encrypter::Encrypt(plain, key, iv, 256));
    ByteArray back = EncrypterExtension::DecryptByPassword(password, salt, cipher);
    ASSERT_EQ(back.size(), 64u);
    EXPECT_TRUE(std::equal(plain.begin(), plain.end(), back.begin()));

    // Other sizes take their key and IV lengths from the same stream.
    ByteArray small = EncrypterExtension::EncryptByPassword(password, salt, plain, 128, 128);
    // The IV starts right behind the key, not at a fixed offset: a 128-bit key takes bytes 0 to 15
    // and the IV bytes 16 to 31.
    EXPECT_EQ(small, Encrypter::Encrypt(plain, std::string(material.begin(), material.begin() + 16),
                                        ByteArray(material.begin() + 16, material.begin() + 32), 128));

    std::string text = EncrypterExtension::EncryptByPassword(password, salt, std::string("合言葉"), 192, 192);
    // The three characters take 3 bytes each in UTF-8, so the text is the first 9 bytes and the
    // rest of the 24-byte block is zero padding.
    EXPECT_EQ(EncrypterExtension::DecryptByPassword(password, salt, text, 192, 192).substr(0, 9), "合言葉");
}

} // namespace
