// URL parses per second (FTP, SFTP and file texts, and the traced AFP parser
// with its trace discarded) and text forms per second.
#include <rkcore/rpf_diagnostics.h>
#include <rkcore/rpf_url.h>

#include <benchmark/benchmark.h>

#include "core_url_parse.h"

#include <cstdlib>

namespace {

void parse(benchmark::State &state, const char *text)
{
    benchCoreUrlParse(state, text);
}

void BM_ParseFtp(benchmark::State &state)
{
    parse(state, "ftp://me:secret@ftp.example.org:2121/pub/linux/releases/file.tar.gz");
}
void BM_ParseFtpAnonymous(benchmark::State &state)
{
    parse(state, "ftp://ftp.example.org/pub/linux/releases/file.tar.gz");
}
void BM_ParseSftp(benchmark::State &state)
{
    parse(state, "sftp://me:secret@host.example.org/home/me/projects/notes.txt");
}
void BM_ParseFile(benchmark::State &state)
{
    parse(state, "file:///home/me/Documents/projects/report.odt");
}
void BM_ParseAfpTraceDiscarded(benchmark::State &state)
{
    parse(state, "afp://me:secret@mac.local/Volume/Folder/file");
}

// One record's full, clean and pathless texts and its encapsulated form.
void BM_TextForms(benchmark::State &state)
{
    rpf_url *url = rpf_url_new(RPF_URL_TYPE_SFTP, "me", "secret", "host.example.org", 2222, "home/me/notes.txt");
    for ([[maybe_unused]] auto _ : state) {
        char *texts[] = {rpf_url_string(url), rpf_url_string_clean(url), rpf_url_string_pathless(url),
                         rpf_ravix_url(url, RPF_URL_ITEM_FILE, 4096)};
        for (char *text : texts) {
            benchmark::DoNotOptimize(text);
            std::free(text);
        }
    }
    state.SetItemsProcessed(state.iterations() * 4);
    rpf_url_dealloc(url);
}

void BM_EncapsulatedToRecord(benchmark::State &state)
{
    for ([[maybe_unused]] auto _ : state) {
        int32_t type = 0;
        rpf_url *url =
            rpf_url_ravix_url_to_url("ravix://<sftp://me:@host.example.org:2222/home/me/notes.txt><2><4096>", &type);
        benchmark::DoNotOptimize(url);
        rpf_url_dealloc(url);
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_ParseFtp);
BENCHMARK(BM_ParseFtpAnonymous);
BENCHMARK(BM_ParseSftp);
BENCHMARK(BM_ParseFile);
BENCHMARK(BM_ParseAfpTraceDiscarded);
BENCHMARK(BM_TextForms);
BENCHMARK(BM_EncapsulatedToRecord);

BENCHMARK_MAIN();
