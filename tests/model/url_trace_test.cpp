// The core's URL parser traces when the object layer parses: never on standard
// output, logged at debug level with the password masked, per thread; and the
// core's own behaviour when the application calls it directly, unchanged.
// Built under ThreadSanitizer too (scripts/test).
#include <rkcore/Logging.h>
#include <rkcore/RBURL.h>
#include <rkcore/rpf_diagnostics.h>
#include <rkcore/rpf_url.h>

#include <gtest/gtest.h>

#include <QByteArray>
#include <QLoggingCategory>
#include <QMutex>
#include <QStringList>
#include <QTemporaryFile>

#include <cstdio>
#include <functional>
#include <latch>
#include <map>
#include <memory>
#include <string>
#include <thread>

#include <unistd.h>

using rk::RBURL;

namespace {

// What file descriptor 1 received while `call` ran (stdio flushed on both sides).
std::string standardOutputOf(const std::function<void()> &call)
{
    QTemporaryFile file;
    if (!file.open()) return "<no temporary file>";
    (void)std::fflush(stdout);
    const int saved = dup(STDOUT_FILENO);
    (void)dup2(file.handle(), STDOUT_FILENO);
    call();
    (void)std::fflush(stdout);
    (void)dup2(saved, STDOUT_FILENO);
    (void)close(saved);
    file.seek(0);
    return file.readAll().toStdString();
}

// The rkcore category's debug messages, by the thread that wrote them, while
// alive; the category's debug level is on meanwhile (off by default).
class DebugLog {
public:
    DebugLog()
    {
        QLoggingCategory::setFilterRules(QStringLiteral("rkcore.debug=true"));
        instance() = this;
        previous = qInstallMessageHandler(&DebugLog::handler);
    }
    ~DebugLog()
    {
        qInstallMessageHandler(previous);
        instance() = nullptr;
        QLoggingCategory::setFilterRules(QString());
    }
    DebugLog(const DebugLog &) = delete;
    DebugLog &operator=(const DebugLog &) = delete;

    // This thread's messages since the last call (removed).
    QStringList take(std::thread::id thread = std::this_thread::get_id())
    {
        const QMutexLocker locker(&mutex);
        QStringList taken = lines[thread];
        lines.erase(thread);
        return taken;
    }

private:
    static DebugLog *&instance()
    {
        static DebugLog *current = nullptr;
        return current;
    }
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (type != QtDebugMsg || QLatin1String(context.category) != QLatin1String("rkcore")) return;
        DebugLog *log = instance();
        const QMutexLocker locker(&log->mutex);
        log->lines[std::this_thread::get_id()] << message;
    }
    QMutex mutex;
    std::map<std::thread::id, QStringList> lines;
    QtMessageHandler previous = nullptr;
};

// The core's traces of a direct parse, through a process-wide callback.
std::string directTrace(const char *text)
{
    std::string trace;
    rpf_diagnostics_set_callback([](const char *t, void *to) { static_cast<std::string *>(to)->append(t); }, &trace);
    rpf_url_dealloc(rpf_url_new_from_string(text));
    rpf_diagnostics_reset();
    return trace;
}

// The full log of one AFP parse with a password: the URL line, the password's
// own line and the lines that would tell its length or last character masked.
TEST(RBURLTraces, AnAFPParseIsLoggedWithThePasswordMasked)
{
    const DebugLog log;
    std::string out = standardOutputOf([] { ASSERT_TRUE(RBURL::initWithString("afp://me:Zq9-x@mac:548/Vol")); });
    EXPECT_EQ(out, "");
    const QStringList expected = {"afp_url_parser : Processing url",
                                  "\t>afp://me:********@mac:548/Vol<",
                                  "afp_url_parser : Detected AFP URL Prefix",
                                  "afp_url_parser : Scanning url to see if it contains a username and password",
                                  "afp_url_parser : Scanned character: afp_url_parser : Url has authentication info",
                                  "afp_url_parser : Username is me and is 2 characters long",
                                  "afp_url_parser : Username is registered",
                                  "Base Pointer Location : m",
                                  "URL Length : ********",
                                  "Total Process Chars : ********",
                                  "Amount To Process : 11",
                                  "Did not find password with @ in it",
                                  "Last Char is : ********",
                                  "afp_url_parser : Password is ******** and is ******** characters long",
                                  "afp_url_parser : Host is mac and is 3 characters long",
                                  "afp_url_parser : Found port",
                                  "afp_url_parser : Port is 548 and is 3 characters long ",
                                  "afp_url_parser : Path string length is 3",
                                  "afp_url_parser : Path To Item is Vol and is 3 characters long",
                                  "afp_url_parser : URL Parsing Completed."};
    EXPECT_EQ(const_cast<DebugLog &>(log).take(), expected);
}

// Every way the object layer parses, over texts with ordinary and odd login parts: nothing on standard
// output, and no logged line holds the password (or what stood between the login's ':' and its last '@'),
// its length or its last character. Rows: how it is parsed, the text, the password (null: none to look for).
TEST(RBURLTraces, NoCallPrintsAndNoLineHoldsThePassword)
{
    const std::tuple<char, const char *, const char *> rows[] = {
        {'s', "smb://u:Pw4smb@pc/share", "Pw4smb"}, // after the AFP parser's refusal
        {'s', "http://u:Pw4http@h/", "Pw4http"},    // refused by every parser
        {'s', "afp://u:p@ss@h/v", "p@ss"},          // a second '@' cuts the password short
        {'s', "afp://u:srv@srv/srv", "srv"},        // the password inside host and path
        {'s', "smb://u:p\u00e4\u20ac@h/s", "p\u00e4\u20ac"},
        {'s', "afp://h:548/x@y", "548/x"}, // no user: the parsers take the port as the password
        {'s', "smb://u:Pw4q@@@", "Pw4q@@"},
        {'s', "afp://u:Pw4odd", nullptr},
        {'s', "afp://:@", nullptr},
        {'r', "ravix://<afp://u:Pw4rvx@h/v><2><9>", "Pw4rvx"},
        {'s', "ravix://<afp://u:Pw4r@h", "Pw4r"}, // refused, the login inside the encapsulation
        {'a', "smb://u:Pw4app@h/s", "Pw4app"},
        {'c', "smb://u:Pw4cp@h/s", "Pw4cp"}};
    DebugLog log;
    for (const auto &[how, text, password] : rows) {
        const QString string = QString::fromUtf8(text);
        EXPECT_EQ(standardOutputOf([how = how, &string] {
                      if (how == 's') (void)RBURL::initWithString(string);
                      if (how == 'r') (void)RBURL::initWithRavixURLString(string);
                      if (how == 'a') (void)RBURL::newURLByAppending("x", string);
                      if (how == 'c') (void)RBURL::initWithString(string)->copy();
                  }),
                  "")
            << text;
        const QStringList lines = log.take();
        EXPECT_FALSE(lines.isEmpty()) << text;
        const QString secret = QString::fromUtf8(password);
        for (const QString &line : lines) {
            EXPECT_FALSE(password != nullptr && line.contains(secret)) << text << ": " << line.toStdString();
            EXPECT_FALSE(line.contains("Password is") && !line.contains("is ******** and is ******** char"))
                << text << ": " << line.toStdString();
            EXPECT_FALSE(line.startsWith("Last Char is : ") && line != "Last Char is : ********") << text;
        }
    }
}

// With the category's debug level off (the default) nothing is printed or logged, and the process-wide
// setting the application chose stays in force for its own calls: a callback, or standard output.
TEST(RBURLTraces, DirectCoreCallsKeepTheApplicationsSetting)
{
    EXPECT_EQ(standardOutputOf([] { (void)RBURL::initWithString("afp://u:Pw4off@h/v"); }), "");

    std::string appTrace;
    rpf_diagnostics_set_callback([](const char *t, void *to) { static_cast<std::string *>(to)->append(t); }, &appTrace);
    (void)RBURL::initWithString("afp://u:Pw4obj@h/v");
    EXPECT_EQ(appTrace, "") << "the object layer's traces reached the application's callback";
    rpf_url_dealloc(rpf_url_new_from_string("afp://u:Pw4app@h/v"));
    EXPECT_NE(appTrace.find("afp_url_parser : Password is Pw4app and is 6 characters long\n"), std::string::npos);
    rpf_diagnostics_reset();

    // Straight after an object-layer parse, the core's own traces are on standard output, byte for byte.
    const std::string expected = directTrace("smb://u:Pw4dir@h/s");
    ASSERT_NE(expected.find("Pw4dir"), std::string::npos);
    const std::string out = standardOutputOf([] {
        (void)RBURL::initWithString("smb://u:Pw4obj@h/s");
        rpf_url_dealloc(rpf_url_new_from_string("smb://u:Pw4dir@h/s"));
    });
    EXPECT_EQ(out, expected);
}

// The thread override nests (a scope restores what it found) and leaves the process-wide setting alone.
TEST(CoreThreadDiagnostics, OverridesNestAndRestore)
{
    std::string outer, inner;
    const auto append = [](const char *t, void *to) { static_cast<std::string *>(to)->append(t); };
    EXPECT_EQ(rpf_diagnostics_get_thread_callback(nullptr, nullptr), 0);
    rpf_diagnostics_set_thread_callback(append, &outer);
    rpf_diagnostics_write_line("one");
    {
        const DebugLog log; // RBURL sets and restores its own override meanwhile
        ASSERT_TRUE(RBURL::initWithString("afp://h/v"));
        EXPECT_FALSE(const_cast<DebugLog &>(log).take().isEmpty());
    }
    rpf_diagnostic_callback callback = nullptr;
    void *context = nullptr;
    ASSERT_EQ(rpf_diagnostics_get_thread_callback(&callback, &context), 1);
    EXPECT_TRUE(callback == append && context == &outer);
    rpf_diagnostics_set_thread_callback(append, &inner);
    rpf_diagnostics_write_line("two");
    rpf_diagnostics_set_thread_callback(nullptr, nullptr); // discards
    rpf_diagnostics_write_line("three");
    rpf_diagnostics_clear_thread_callback();
    EXPECT_EQ(outer + "|" + inner, "one\n|two\n");
    EXPECT_EQ(standardOutputOf([] { rpf_diagnostics_write_line("four"); }), "four\n");
}

// Two threads parse different AFP and SMB texts at once, each many times: each thread's log holds only its
// own traces, complete, and standard output receives nothing from either.
TEST(RBURLTraces, ConcurrentParsesSeeOnlyTheirOwnTraces)
{
    constexpr int kRounds = 200;
    const char *texts[] = {"afp://alice:Pw4alice@alpha-host/vol", "smb://bob:Pw4bob@beta-host:445/share"};
    const char *hosts[] = {"alpha-host", "beta-host"};
    DebugLog log;
    std::thread::id ids[2];
    bool parsed[2] = {true, true};
    std::latch start(2);
    const std::string out = standardOutputOf([&] {
        std::thread threads[2];
        for (int i = 0; i < 2; ++i) {
            threads[i] = std::thread([&, i] {
                ids[i] = std::this_thread::get_id();
                start.arrive_and_wait(); // both parse from the same moment on
                for (int round = 0; round < kRounds; ++round)
                    parsed[i] = parsed[i] && RBURL::initWithString(texts[i]) != nullptr;
            });
        }
        for (std::thread &thread : threads)
            thread.join();
    });
    EXPECT_EQ(out, "");
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(parsed[i]) << texts[i];
        const QStringList lines = log.take(ids[i]);
        const QString own = QString("Host is %1 and is").arg(hosts[i]);
        EXPECT_EQ(lines.filter(own).size(), kRounds) << texts[i];
        EXPECT_EQ(lines.filter("URL Parsing Completed.").size(), kRounds) << texts[i];
        EXPECT_TRUE(lines.filter(hosts[1 - i]).isEmpty()) << texts[i] << " saw the other thread's traces";
        EXPECT_TRUE(lines.filter("Pw4").isEmpty()) << texts[i];
    }
}

} // namespace
