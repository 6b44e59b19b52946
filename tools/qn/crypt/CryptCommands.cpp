// qn crypt encrypt|decrypt: every cipher family of the framework from the
// command line.
#include <iostream>
#include <memory>
#include <optional>

#include <CLI/CLI.hpp>

#include "qn/persistence/Base64.h"
#include "qn/persistence/Encrypter.h"
#include "tools/qn/CommandGroup.h"
#include "tools/qn/ToolIO.h"

namespace QN::Tool
{
namespace
{

// One instance serves one subcommand. The option parser writes into these fields through
// references, so the object has to stay alive until parsing and the callback are done.
struct CryptOptions
{
    std::string family = "rijndael";
    std::string key;
    std::string keyFile;
    std::string keyEnv;
    std::string password;
    std::string passwordEnv;
    std::string salt;
    int keySize = 256;
    // Unset means the default of the chosen family, which BlockSizeOf looks up once the family is
    // known.
    std::optional<int> blockSize;
    std::string ivHex;
    bool ivPrefix = false;
    std::optional<std::string> text;
    std::string inFile;
    std::string outFile;
    bool raw = false;
    // Offered by decrypt only; for encrypt it stays false.
    bool stripZeros = false;
};

// Both subcommands get the same options from here; `encrypt` changes nothing but the help texts.
void AddCommonOptions(CLI::App& cmd, CryptOptions& o, bool encrypt)
{
    cmd.add_option("--family,-f", o.family,
                   "rijndael (zero padding), aes (PKCS#7) or password (PBKDF2 key and IV)")
        ->check(CLI::IsMember({"rijndael", "aes", "password"}))
        ->capture_default_str();
    auto* key = cmd.add_option("--key,-k", o.key, "key text; its UTF-8 bytes (16, 24 or 32) are the key");
    auto* keyFile = cmd.add_option("--key-file", o.keyFile, "read the key text from a file (ends trimmed)");
    auto* keyEnv = cmd.add_option("--key-env", o.keyEnv, "read the key text from this environment variable");
    // Two key sources at once are a parse error, so the order of the checks in ReadKey does not
    // decide between them.
    key->excludes(keyFile)->excludes(keyEnv);
    keyFile->excludes(keyEnv);
    auto* password = cmd.add_option("--password", o.password, "password of the password family");
    cmd.add_option("--password-env", o.passwordEnv, "read the password from this environment variable")
        ->excludes(password);
    cmd.add_option("--salt", o.salt, "salt of the password family (at least 8 bytes)");
    cmd.add_option("--key-size", o.keySize, "key size in bits of the password family")
        ->check(CLI::IsMember({128, 192, 256}))
        ->capture_default_str();
    cmd.add_option("--block-size,-b", o.blockSize,
                   "block size in bits: 128, 192 or 256 (default 256; aes takes 128 only)");
    auto* iv = cmd.add_option("--iv", o.ivHex, "initialisation vector in hexadecimal, one block long");
    cmd.add_flag("--iv-prefix", o.ivPrefix,
                 encrypt ? "use a fresh random IV and write it before the ciphertext"
                         : "read the IV from the first block of the input")
        ->excludes(iv);
    auto* text = cmd.add_option("--text,-t", o.text,
                                encrypt ? "plain text to encrypt" : "ciphertext to decrypt (Base64)");
    cmd.add_option("--in,-i", o.inFile, "read the input from a file ('-' for standard input)")
        ->excludes(text);
    cmd.add_option("--out,-o", o.outFile, "write the result to a file (default standard output)");
    cmd.add_flag("--raw", o.raw,
                 encrypt ? "write the ciphertext as raw bytes instead of Base64"
                         : "the input ciphertext is raw bytes instead of Base64");
}

std::string ReadKey(const CryptOptions& o)
{
    if (!o.keyFile.empty())
        return Trim(ReadFile(o.keyFile));
    if (!o.keyEnv.empty())
        return RequiredEnv("--key-env", o.keyEnv);
    if (o.key.empty())
        throw UsageError("the " + o.family + " family needs a key: give --key, --key-file or --key-env");
    return o.key;
}

std::string ReadPassword(const CryptOptions& o)
{
    if (!o.passwordEnv.empty())
        return RequiredEnv("--password-env", o.passwordEnv);
    if (o.password.empty())
        throw UsageError("the password family needs --password or --password-env, and --salt");
    return o.password;
}

// An explicit size wins for every family. Without one, aes has its own default, and rijndael and
// password share the other.
int BlockSizeOf(const CryptOptions& o)
{
    if (o.blockSize)
        return *o.blockSize;
    return o.family == "aes" ? Encrypter::DefaultBlockSizeForAES : Encrypter::DefaultBlockSize;
}

std::string ReadInput(const CryptOptions& o)
{
    if (o.text)
        return *o.text;
    if (!o.inFile.empty())
        return ReadFile(o.inFile);
    throw UsageError("no input: give --text or --in (use '--in -' for standard input)");
}

// Copies byte for byte, as AsText does in the other direction, so zero bytes and bytes that are
// not valid text survive the round trip.
ByteArray AsBytes(const std::string& s)
{
    return ByteArray(s.begin(), s.end());
}

std::string AsText(const ByteArray& b)
{
    return std::string(b.begin(), b.end());
}

void Encrypt(const CryptOptions& o)
{
    const int block = BlockSizeOf(o);
    ByteArray plain = AsBytes(ReadInput(o));
    ByteArray iv;
    ByteArray cipher;
    if (o.family == "password")
    {
        if (!o.ivHex.empty() || o.ivPrefix)
            throw UsageError("the password family derives its IV from the password: drop --iv/--iv-prefix");
        cipher = EncrypterExtension::EncryptByPassword(ReadPassword(o), o.salt, plain, o.keySize, block);
    }
    else
    {
        if (o.ivHex.empty() && !o.ivPrefix)
            throw UsageError(
                "encrypt needs --iv HEX, or --iv-prefix for a fresh IV written before the ciphertext");
        std::string key = ReadKey(o);
        iv = o.ivHex.empty() ? (o.family == "aes" ? Encrypter::GetIVForAES(block) : Encrypter::GetIV(block))
                             : FromHex(o.ivHex, "--iv");
        cipher = o.family == "aes" ? Encrypter::EncryptByAES(plain, key, iv, block)
                                   : Encrypter::Encrypt(plain, key, iv, block);
        if (o.ivPrefix)
            cipher.insert(cipher.begin(), iv.begin(), iv.end());
    }
    WriteFile(o.outFile, o.raw ? AsText(cipher) : Base64::Encode(cipher) + "\n");
}

void Decrypt(const CryptOptions& o)
{
    const int block = BlockSizeOf(o);
    std::string input = ReadInput(o);
    ByteArray cipher = o.raw ? AsBytes(input) : Base64::Decode(Trim(input));
    ByteArray plain;
    if (o.family == "password")
    {
        if (!o.ivHex.empty() || o.ivPrefix)
            throw UsageError("the password family derives its IV from the password: drop --iv/--iv-prefix");
        plain = EncrypterExtension::DecryptByPassword(ReadPassword(o), o.salt, cipher, o.keySize, block);
    }
    else
    {
        std::string key = ReadKey(o);
        ByteArray iv;
        if (o.ivPrefix)
        {
            const auto ivBytes = static_cast<std::size_t>(block / 8);
            if (cipher.size() < ivBytes)
                throw ToolError("--iv-prefix: the input is " + std::to_string(cipher.size()) +
                                " bytes, shorter than one " + std::to_string(ivBytes) + "-byte IV");
            iv.assign(cipher.begin(), cipher.begin() + static_cast<std::ptrdiff_t>(ivBytes));
            cipher.erase(cipher.begin(), cipher.begin() + static_cast<std::ptrdiff_t>(ivBytes));
        }
        else if (!o.ivHex.empty())
            iv = FromHex(o.ivHex, "--iv");
        else
            throw UsageError("decrypt needs --iv HEX or --iv-prefix: without the IV the first block is lost");
        plain = o.family == "aes" ? Encrypter::DecryptByAES(cipher, key, iv, block)
                                  : Encrypter::Decrypt(cipher, key, iv, block);
    }
    if (o.stripZeros)
        while (!plain.empty() && plain.back() == 0)
            plain.pop_back();
    WriteFile(o.outFile, AsText(plain));
}

void AddCryptCommands(CLI::App& group)
{
    // The callback's copy of the shared pointer keeps the options alive after this function
    // returns; the parser itself holds plain references into them.
    auto encryptOptions = std::make_shared<CryptOptions>();
    CLI::App* encrypt =
        group.add_subcommand("encrypt", "Encrypt a text or file (output Base64 unless --raw)");
    AddCommonOptions(*encrypt, *encryptOptions, true);
    encrypt->callback([encryptOptions] { Encrypt(*encryptOptions); });

    auto decryptOptions = std::make_shared<CryptOptions>();
    CLI::App* decrypt =
        group.add_subcommand("decrypt", "Decrypt a Base64 text or file (or raw bytes with --raw)");
    AddCommonOptions(*decrypt, *decryptOptions, false);
    decrypt->add_flag("--strip-zeros", decryptOptions->stripZeros,
                      "drop trailing zero bytes (the zero padding, or where the PKCS#7 padding was)");
    decrypt->callback([decryptOptions] { Decrypt(*decryptOptions); });
}

// Constructing this object at program start registers the group, so main needs no mention of it.
const CommandGroup Registration{"crypt", "Encrypt and decrypt with the framework's cipher families",
                                &AddCryptCommands};

} // namespace
} // namespace QN::Tool
