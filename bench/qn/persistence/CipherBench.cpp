// The cipher utility beside the bare OpenSSL EVP calls it is built on, and the
// throughput of our own Rijndael with 256-bit blocks.
#include <benchmark/benchmark.h>
#include <openssl/evp.h>

#include "qn/persistence/Encrypter.h"
#include "qn/persistence/Rijndael.h"

namespace
{

// Exactly 32 characters, the 256-bit key that the AES and Rijndael calls here take as raw bytes.
const std::string Key32 = "0123456789abcdefghijklmnopqrstuv";

// Repeatable test bytes: 7, 138, 13 and so on, modulo 256. As 131 is odd, each run of 256 bytes
// holds every byte value once.
QN::ByteArray Data(std::size_t n)
{
    QN::ByteArray b(n);
    for (std::size_t i = 0; i < n; ++i)
        b[i] = static_cast<std::uint8_t>(i * 131 + 7);
    return b;
}

// `cipher`: EVP_aes_256_cbc() (looked up on every init) or a cipher fetched once.
QN::ByteArray BareEvp(bool encrypt, const QN::ByteArray& in, const QN::ByteArray& iv,
                      const EVP_CIPHER* cipher = EVP_aes_256_cbc())
{
    // Room for the padding block: 4096 bytes of input encrypt to 4112. When decrypting, the result
    // is shorter and the resize at the end trims it.
    QN::ByteArray out(in.size() + 16);
    // The context is created and freed on every call, so set-up weighs more in the 4 KB results
    // than in the 1 MB ones.
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    int n = 0, last = 0;
    EVP_CipherInit_ex(ctx, cipher, nullptr, reinterpret_cast<const unsigned char*>(Key32.data()), iv.data(),
                      encrypt ? 1 : 0);
    EVP_CipherUpdate(ctx, out.data(), &n, in.data(), static_cast<int>(in.size()));
    EVP_CipherFinal_ex(ctx, out.data() + n, &last);
    EVP_CIPHER_CTX_free(ctx);
    out.resize(static_cast<std::size_t>(n + last));
    return out;
}

void BM_EncryptByAES(benchmark::State& state)
{
    auto data = Data(static_cast<std::size_t>(state.range(0)));
    // The IV is made once before the loop, which keeps its generation out of the time. The same
    // holds for the other benchmarks here.
    auto iv = QN::Encrypter::GetIVForAES();
    for (auto _ : state)
        benchmark::DoNotOptimize(QN::Encrypter::EncryptByAES(data, Key32, iv));
    // Throughput counts the plaintext size. The decrypting benchmarks use the same figure, not the
    // ciphertext length, so both directions compare directly.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BareEvpEncrypt(benchmark::State& state)
{
    auto data = Data(static_cast<std::size_t>(state.range(0)));
    auto iv = QN::Encrypter::GetIVForAES();
    for (auto _ : state)
        benchmark::DoNotOptimize(BareEvp(true, data, iv));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DecryptByAES(benchmark::State& state)
{
    auto iv = QN::Encrypter::GetIVForAES();
    // The ciphertext is prepared untimed, with the same key and IV that the loop decrypts with.
    auto cipher = QN::Encrypter::EncryptByAES(Data(static_cast<std::size_t>(state.range(0))), Key32, iv);
    for (auto _ : state)
        benchmark::DoNotOptimize(QN::Encrypter::DecryptByAES(cipher, Key32, iv));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BareEvpDecrypt(benchmark::State& state)
{
    auto iv = QN::Encrypter::GetIVForAES();
    auto cipher = QN::Encrypter::EncryptByAES(Data(static_cast<std::size_t>(state.range(0))), Key32, iv);
    // Reads the output of EncryptByAES as plain CBC ciphertext, so it depends on that function
    // using the same mode, key and padding as BareEvp.
    for (auto _ : state)
        benchmark::DoNotOptimize(BareEvp(false, cipher, iv));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The floor: bare EVP with the cipher fetched once, as EncryptByAES/DecryptByAES do.
void BareEvpFetched(benchmark::State& state, bool encrypt)
{
    auto iv = QN::Encrypter::GetIVForAES();
    auto data = Data(static_cast<std::size_t>(state.range(0)));
    // The input is ready before timing in either direction: the data itself when encrypting, its
    // ciphertext when decrypting.
    const auto input = encrypt ? data : QN::Encrypter::EncryptByAES(data, Key32, iv);
    // The lookup happens once here, leaving context creation and the cipher work in the loop. A
    // fetched cipher is owned by the caller, hence the free after the loop.
    EVP_CIPHER* fetched = EVP_CIPHER_fetch(nullptr, "AES-256-CBC", nullptr);
    for (auto _ : state)
        benchmark::DoNotOptimize(BareEvp(encrypt, input, iv, fetched));
    EVP_CIPHER_free(fetched);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BareEvpFetchedEncrypt(benchmark::State& state)
{
    BareEvpFetched(state, true);
}

void BM_BareEvpFetchedDecrypt(benchmark::State& state)
{
    BareEvpFetched(state, false);
}

// Encrypter.Encrypt with the default 256-bit block (our block cipher).
void BM_EncryptRijndael256(benchmark::State& state)
{
    auto data = Data(static_cast<std::size_t>(state.range(0)));
    // The IV must be as long as the block, so it is requested for 256 bits (32 bytes), and the
    // same block size is passed to the cipher call.
    auto iv = QN::Encrypter::GetIV(256);
    for (auto _ : state)
        benchmark::DoNotOptimize(QN::Encrypter::Encrypt(data, Key32, iv, 256));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_DecryptRijndael256(benchmark::State& state)
{
    auto iv = QN::Encrypter::GetIV(256);
    auto cipher = QN::Encrypter::Encrypt(Data(static_cast<std::size_t>(state.range(0))), Key32, iv, 256);
    for (auto _ : state)
        benchmark::DoNotOptimize(QN::Encrypter::Decrypt(cipher, Key32, iv, 256));
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Our table-driven cipher with 128-bit blocks beside OpenSSL's AES on the same data.
void BM_OwnRijndael128Cbc(benchmark::State& state)
{
    auto data = Data(static_cast<std::size_t>(state.range(0)));
    // Sizes are in different units: the key span is 32 bytes, the block 128 bits. With this block
    // size and a 256-bit key, Rijndael is AES-256, which makes the comparison with OpenSSL fair.
    // The cipher object is built outside the loop, so key set-up is not timed.
    QN::Rijndael cipher(std::span(reinterpret_cast<const std::uint8_t*>(Key32.data()), 32), 128);
    // One block of 16 bytes, each with the value 1; a fixed IV is enough for measuring speed.
    QN::ByteArray iv(16, 1);
    for (auto _ : state)
    {
        cipher.EncryptCbc(data, iv);
        // No result is returned to hand to DoNotOptimize, so this makes the compiler treat the
        // written memory as observed and keep the work.
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

} // namespace

// Each AES direction is registered as a group of three (utility, bare EVP, fetched EVP), so that
// the rows to compare stand together. 4 KB shows the per-call overhead, 1 MB the bulk speed.
BENCHMARK(BM_EncryptByAES)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_BareEvpEncrypt)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_BareEvpFetchedEncrypt)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_DecryptByAES)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_BareEvpDecrypt)->Arg(4 << 10)->Arg(1 << 20);
BENCHMARK(BM_BareEvpFetchedDecrypt)->Arg(4 << 10)->Arg(1 << 20);
// The Rijndael runs use only the 1 MB size, a whole number of blocks for both widths: 32768 of 32
// bytes or 65536 of 16.
BENCHMARK(BM_EncryptRijndael256)->Arg(1 << 20);
BENCHMARK(BM_DecryptRijndael256)->Arg(1 << 20);
BENCHMARK(BM_OwnRijndael128Cbc)->Arg(1 << 20);
