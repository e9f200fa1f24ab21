// qorEncode and qorDecode against OpenSSL's DES-ECB on the same data.
#include "cipher/qorCLS.h"
#include "common/RatioReporter.h"

#include <cstring>
#include <openssl/des.h>

namespace {

// Fills size bytes with a fixed pattern, byte i being (i * 31 + 7) mod 256, so bytes 0, 1 and 2
// are 7, 38 and 69; both sides work on the same bytes.
QByteArray data(int size)
{
    QByteArray d(size, '\0');
    for (int i = 0; i < size; ++i)
        d[i] = static_cast<char>(i * 31 + 7);
    return d;
}

void Ours(benchmark::State& state, bool encode)
{
    const QByteArray input = data(static_cast<int>(state.range(0)));
    qorCLS c;
    QByteArray out;
    for (auto _ : state) {
        // A new local on every pass, so each call starts from the original input even if it
        // changes its argument.
        QByteArray in = input;
        if (encode)
            c.qorEncode(in, "20061226", out);
        else
            c.qorDecode(in, "20061226", out);
        benchmark::DoNotOptimize(out.data());
    }
    // Throughput counts the requested size, not the output length, so both sides are measured
    // against the same byte count.
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void OpenSsl(benchmark::State& state, int direction)
{
    // DES-ECB takes whole 8-byte blocks, so the size is rounded up to a multiple of 8: 300 becomes
    // 304, and 1 MiB is left as it is.
    const QByteArray input = data(static_cast<int>((state.range(0) + 7) / 8 * 8));
    QByteArray out(input.size(), '\0');
    // The same eight characters as the key string passed to qorEncode and qorDecode.
    DES_cblock key = {'2', '0', '0', '6', '1', '2', '2', '6'};
    for (auto _ : state) {
        // The key schedule is part of every call of ours too.
        DES_key_schedule ks;
        DES_set_key_unchecked(&key, &ks);
        // Each 8-byte block is processed on its own with the one schedule, copied in and out
        // through DES_cblock buffers.
        for (int b = 0; b < input.size(); b += 8) {
            DES_cblock in, res;
            std::memcpy(in, input.constData() + b, 8);
            DES_ecb_encrypt(&in, &res, &ks, direction);
            std::memcpy(out.data() + b, res, 8);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_qorEncode(benchmark::State& s)
{
    Ours(s, true);
}
void BM_qorDecode(benchmark::State& s)
{
    Ours(s, false);
}
void BM_OpenSslDesEncrypt(benchmark::State& s)
{
    OpenSsl(s, DES_ENCRYPT);
}
void BM_OpenSslDesDecrypt(benchmark::State& s)
{
    OpenSsl(s, DES_DECRYPT);
}

constexpr int kMiB = 1 << 20;
constexpr int kAlbum = 300;

} // namespace

BENCHMARK(BM_qorEncode)->Arg(kMiB)->Arg(kAlbum);
BENCHMARK(BM_OpenSslDesEncrypt)->Arg(kMiB)->Arg(kAlbum);
BENCHMARK(BM_qorDecode)->Arg(kMiB)->Arg(kAlbum);
BENCHMARK(BM_OpenSslDesDecrypt)->Arg(kMiB)->Arg(kAlbum);

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    mipo::bench::RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The benchmark library names each run function/argument, so these strings must match the Arg
    // values above or the reporter prints "not measured".
    for (const char* size : {"1048576", "300"}) {
        reporter.printThroughputRatio(std::string("BM_qorEncode/") + size, std::string("BM_OpenSslDesEncrypt/") + size, 3.0);
        reporter.printThroughputRatio(std::string("BM_qorDecode/") + size, std::string("BM_OpenSslDesDecrypt/") + size, 3.0);
    }
    benchmark::Shutdown();
    return 0;
}
