// What the object layer adds to a URL parse: RBURL::initWithString against the
// core's own parse of the same text (bench_url), with the AFP parser's traces
// kept off standard output by the per-thread redirection: discarded while the
// rkcore category's debug level is off (the default), collected, masked and
// logged when it is on (here into a message handler that drops them).
#include <rkcore/RBURL.h>
#include <rkcore/rpf_diagnostics.h>
#include <rkcore/rpf_url.h>

#include <benchmark/benchmark.h>

#include <QLoggingCategory>
#include <QString>

#include "core_url_parse.h"

namespace {

const char *const kAfp = "afp://me:secret@mac.local/Volume/Folder/file";
const char *const kFtp = "ftp://me:secret@ftp.example.org:2121/pub/linux/releases/file.tar.gz";

void core(benchmark::State &state, const char *text)
{
    benchCoreUrlParse(state, text);
}

void object(benchmark::State &state, const char *text)
{
    const QString string = QString::fromUtf8(text);
    for ([[maybe_unused]] auto _ : state)
        benchmark::DoNotOptimize(rk::RBURL::initWithString(string));
    state.SetItemsProcessed(state.iterations());
}

void BM_CoreAfpTraceDiscarded(benchmark::State &state)
{
    core(state, kAfp);
}
void BM_RBURLAfp(benchmark::State &state)
{
    object(state, kAfp);
}
void BM_RBURLAfpTracesLogged(benchmark::State &state)
{
    QLoggingCategory::setFilterRules(QStringLiteral("rkcore.debug=true"));
    const QtMessageHandler previous =
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &) {});
    object(state, kAfp);
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
}
void BM_CoreFtp(benchmark::State &state)
{
    core(state, kFtp);
}
void BM_RBURLFtp(benchmark::State &state)
{
    object(state, kFtp);
}

} // namespace

BENCHMARK(BM_CoreAfpTraceDiscarded);
BENCHMARK(BM_RBURLAfp);
BENCHMARK(BM_RBURLAfpTracesLogged);
BENCHMARK(BM_CoreFtp);
BENCHMARK(BM_RBURLFtp);

BENCHMARK_MAIN();
