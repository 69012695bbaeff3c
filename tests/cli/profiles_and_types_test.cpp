// tersanova-cli run as a process: which rule a file gets by default and by its type, what a
// filter in a pipeline prints, what a run leaves alone, and the names of the JSON report.
#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli_fixture.h"
#include "engine/filter_markup.h"
#include "files/text_file.h"
#include "system/charset.h"

namespace tersanova::testing {
namespace {

// What pages must keep: a pre block, an inline script, a conditional comment and an include.
const std::string kPage =
    "<pre>\n  a\n  b\n</pre>\n<script>\n// app\nrun();\n</script>\n"
    "<!--[if IE]><p>old</p><![endif]-->\n<!--#include virtual=\"/h.html\" -->\n<p>\n  x  y\n</p>\n";
const std::string kRobots = "User-agent: *\nDisallow: /private/\n";
const std::string kScript = "// app\nfunction f() { return \"a  b\"; }\n";

struct timespec ModificationTime(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mtim;
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

void MakeOld(const std::string& path) {
    const struct timespec times[2] = {{1'000'000'000, 0}, {1'000'000'000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
}

// The window program's text for the file: loaded with CR LF breaks, then its markup filter.
std::string WindowText(const std::string& path) {
    TextHolder holder;
    LoadTextFile(path, holder, Charset());
    return FilterMarkup(holder.Read());
}

using Profiles = CliTest;

TEST_F(Profiles, TheDefaultKeepsPagesAndPlainTextWorking) {
    Write("site/index.html", kPage);
    Write("site/robots.txt", kRobots);
    const ProcessResult r = Cli({"-r", "-q", "site"});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string page = Read("site/index.html");
    for (const char* kept :
         {"<pre>\n  a\n  b\n</pre>", "<script>run();</script>",
          "<!--[if IE]><p>old</p><![endif]-->", "<!--#include virtual=\"/h.html\" -->"}) {
        EXPECT_NE(page.find(kept), std::string::npos) << kept << " lost from " << page;
    }
    EXPECT_EQ(Read("site/robots.txt"), kRobots);
}

TEST_F(Profiles, ClassicIsTheWindowProgramsRuleByteForByteForEveryKnownType) {
    const std::vector<std::pair<std::string, std::string>> files = {
        {"index.html", kPage}, {"robots.txt", kRobots}, {"a.css", "a  {\n  b: c;\n}\n/* x */\n"}};
    for (const auto& [name, bytes] : files) {
        Write("window/" + name, bytes);
        Write("cli/" + name, bytes);
    }
    for (const char* option : {"--classic", "-w"}) {
        for (const auto& [name, bytes] : files) {
            Write("cli/" + name, bytes);
        }
        const ProcessResult r = Cli({option, "-q", "-r", "cli"});
        ASSERT_EQ(r.status, 0) << r.err;
        for (const auto& [name, bytes] : files) {
            EXPECT_EQ(Read("cli/" + name), WindowText(Path("window/" + name))) << option << name;
        }
    }
    // -s still names the safe profile, and the last profile named counts.
    Write("cli/robots.txt", kRobots);
    ASSERT_EQ(Cli({"--classic", "-s", "-q", "cli/robots.txt"}).status, 0);
    EXPECT_EQ(Read("cli/robots.txt"), kRobots);
}

using UnknownTypes = CliTest;

// Files no filter of the profile reads: any other type under both, and scripts and JSON (which
// the window program's rule would break) under --classic.
TEST_F(UnknownTypes, AreNeverFilteredUnderEitherProfile) {
    for (const char* profile : {"--safe", "--classic"}) {
        const std::string script = std::string(profile) == "--safe" ? "site/app.ts" : "site/app.js";
        const std::string data =
            std::string(profile) == "--safe" ? "site/data.md" : "site/data.json";
        const std::string types =
            std::string(profile) == "--safe" ? "--types=html,ts" : "--types=html,js";
        Write(script, kScript);
        Write(data, "{\"a\":  1}\n");
        Write("site/index.html", "<p>\n  x\n</p>\n");
        MakeOld(Path(script));
        const struct timespec before = ModificationTime(Path(script));
        const ProcessResult r = Cli({profile, "-r", types, "--format=tsv", "site", Path(data)});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Read(script), kScript) << profile;
        EXPECT_TRUE(SameTime(ModificationTime(Path(script)), before)) << profile;
        EXPECT_EQ(Read(data), "{\"a\":  1}\n") << profile;
        EXPECT_NE(Read("site/index.html"), "<p>\n  x\n</p>\n") << profile;
        // Reported as left alone, with what it holds in and out.
        EXPECT_NE(r.out.find("\t" + script + "\t0.04 KB\t0.04 KB\t0.00 KB\t0 %\tleft alone\n"),
                  std::string::npos)
            << r.out;
        EXPECT_NE(r.out.find(data + "\t0.01 KB\t0.01 KB\t0.00 KB\t0 %\tleft alone\n"),
                  std::string::npos)
            << r.out;

        // Copied unchanged into an output folder, and written as it is to standard output.
        ASSERT_EQ(Cli({profile, "-q", "-r", types, "-o", "dist", "site"}).status, 0);
        EXPECT_EQ(Read("dist/" + script.substr(5)), kScript) << profile;
        const ProcessResult c = Cli({profile, "-c", script});
        EXPECT_EQ(c.out, kScript) << profile;
        std::filesystem::remove_all(Path("dist"));
        std::filesystem::remove_all(Path("site"));
    }
}

using SafeTypes = CliTest;

// Scripts, JSON and SVG images are the safe profile's: a walk takes them and each gets its filter;
// one its filter cannot read is left alone, unchanged, and its row says why.
TEST_F(SafeTypes, EachGetsItsFilterAndWhatCannotBeReadIsLeftAloneWithWhy) {
    const std::string svg = "<svg>\n  <g>  </g>\n  <text>  a  </text>\n</svg>\n";
    Write("site/app.js", kScript);
    Write("site/lib.mjs", "export const a = 1 ;\n");
    Write("site/data.json", "{\"a\":  [ 1 ]}\n");
    Write("site/logo.svg", svg);
    Write("site/bad.js", "var s = 'a\n';\n");
    Write("site/bad.webmanifest", "{\"name\": }\n");
    MakeOld(Path("site/bad.js"));
    const struct timespec before = ModificationTime(Path("site/bad.js"));
    const ProcessResult r = Cli({"-r", "--format=tsv", "site"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("site/app.js"), "function f(){return\"a  b\";}");
    EXPECT_EQ(Read("site/lib.mjs"), "export const a=1;");
    EXPECT_EQ(Read("site/data.json"), "{\"a\":[1]}");
    EXPECT_EQ(Read("site/logo.svg"), "<svg> <g> </g> <text>  a  </text>\n</svg>\n");
    EXPECT_EQ(Read("site/bad.js"), "var s = 'a\n';\n");
    EXPECT_TRUE(SameTime(ModificationTime(Path("site/bad.js")), before));
    EXPECT_EQ(Read("site/bad.webmanifest"), "{\"name\": }\n");
    EXPECT_NE(
        r.out.find("\tleft alone: not read as JavaScript: an unterminated string on line 1\n"),
        std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\tleft alone: not read as JSON: a character no value starts with on "
                         "line 1\n"),
              std::string::npos)
        << r.out;
    // JSON reports say why too; standard input takes the types by name.
    const ProcessResult json = Cli({"-n", "--format=json", "site/bad.js"});
    EXPECT_NE(json.out.find("\"why_left_alone\":\"not read as JavaScript: an unterminated string "
                            "on line 1\""),
              std::string::npos)
        << json.out;
    // A stream too writes such a file as it is, and its row says why.
    const ProcessResult streamed = Cli({"-c", "-v", "site/bad.js"});
    EXPECT_EQ(streamed.out, "var s = 'a\n';\n");
    EXPECT_NE(streamed.err.find("left alone: not read as JavaScript: an unterminated string"),
              std::string::npos)
        << streamed.err;
    EXPECT_EQ(Cli({"-c", "--type=js"}, "a = 1 ;\n").out, "a=1;");
    EXPECT_EQ(Cli({"-c", "--type=json"}, "[ 1 ]\n").out, "[1]");
}

using StandardInput = CliTest;

TEST_F(StandardInput, TypeSaysWhatItHolds) {
    const std::string sheet = "a  {  b: c; }\n/* note */\n";
    struct Case {
        std::vector<std::string> args;
        std::string out;
    };
    for (const Case& c :
         {Case{{"-c", "--type=css"}, "a{b:c}"}, Case{{"-c", "--type", "txt", "-"}, sheet},
          Case{{"-c", "--type=html"}, "a { b: c; } /* note */ "},
          Case{{"-c"}, "a { b: c; } /* note */ "},
          Case{{"-cw", "--type=css"}, "a { b: c; }/* note */"}}) {
        const ProcessResult r = Cli(c.args, sheet);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out) << c.args.back();
    }
    // Markup keeps a style sheet's comment as text; only the style sheet filter removes it.
    EXPECT_NE(Cli({"-c"}, sheet).out.find("/* note */"), std::string::npos);
    EXPECT_EQ(Cli({"-c", "--type=css"}, sheet).out.find("note"), std::string::npos);
}

TEST_F(StandardInput, AFilterPrintsNoReportUnlessAsked) {
    Write("a.html", "<p>\n  x\n</p>\n");
    struct Case {
        std::vector<std::string> args;
        bool report;
    };
    for (const Case& c :
         {Case{{"-c", "a.html"}, false}, Case{{"-c"}, false}, Case{{"-n", "-"}, false},
          Case{{"-c", "-v", "a.html"}, true}, Case{{"-c", "--format=table"}, true},
          Case{{"-n", "-v", "-"}, true}, Case{{"-c", "-v", "-q", "a.html"}, false}}) {
        const ProcessResult r = Cli(c.args, "<p>\n  y\n</p>\n");
        EXPECT_EQ(r.status, 0) << r.err;
        const std::string report = c.args.front() == "-c" ? r.err : r.out;
        EXPECT_EQ(report.find("Total") != std::string::npos, c.report) << c.args.back();
        EXPECT_EQ(!report.empty(), c.report) << c.args.back() << ": " << report;
    }
    // An error still goes to standard error.
    const ProcessResult failed = Cli({"-c", "missing.html"});
    EXPECT_EQ(failed.status, 1);
    EXPECT_EQ(failed.err,
              "tersanova-cli: Cannot open file missing.html: No such file or directory.\n");
}

using MinSaving = CliTest;

TEST_F(MinSaving, ALeftAloneRowShowsItsRealSizesAndTheTotalOnlyTheStoredFiles) {
    const std::string little = "<p>A line of text that the safe profile keeps.</p>\n";  // 51 bytes
    Write("little.html", little);  // saves its last line break only
    Write("page.html", "<p>\n  Hello   world\n</p>\n<!-- c -->\n");
    const ProcessResult r = Cli({"--min-saving=20", "--format=json", "little.html", "page.html"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(Read("little.html"), little);
    EXPECT_NE(r.out.find("\"ratio_text\":\"0 %\",\"bytes_in\":51,\"bytes_out\":51,"),
              std::string::npos)
        << r.out;
    const std::string stored = std::to_string(std::filesystem::file_size(Path("page.html")));
    EXPECT_NE(r.out.find("\"total\":{\"files\":1,"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"bytes_in\":36,\"bytes_out\":" + stored + ","), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("\"left_alone\":1,\"failed\":0}}"), std::string::npos) << r.out;
}

using JsonNames = CliTest;

TEST_F(JsonNames, TwoNamesNeverGiveTheSameEntry) {
    Write("caf\xC3\xA9.html", "<p>a</p>");  // UTF-8
    Write("caf\xE9.html", "<p>b</p>");      // Latin-1
    const ProcessResult r =
        Cli({"-n", "--format=json", "caf\xC3\xA9.html", "caf\xE9.html"}, {}, "C.UTF-8");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("\"path\":\"caf\xC3\xA9.html\",\"size_in\""), std::string::npos) << r.out;
    EXPECT_NE(
        r.out.find("\"path\":\"caf\xEF\xBF\xBD.html\",\"path_bytes\":\"636166e92e68746d6c\","),
        std::string::npos)
        << r.out;
}

using OutputFolder = CliTest;

TEST_F(OutputFolder, RewritesOnlyWhatChangesAndGivesTheTimeOfTheWrite) {
    Write("src/a.html", "<p>\n  a\n</p>\n");
    Write("src/b.png", "PNG");
    ::chmod(Path("src/a.html").c_str(), 0640);
    MakeOld(Path("src/a.html"));
    MakeOld(Path("src/b.png"));
    ASSERT_EQ(Cli({"-q", "-r", "-o", "dist", "src"}).status, 0);
    // The time of the write, not the source's; the mode is the source's.
    for (const char* name : {"a.html", "b.png"}) {
        EXPECT_GT(ModificationTime(Path(std::string("dist/") + name)).tv_sec, 1'000'000'000)
            << name;
    }
    EXPECT_EQ(std::filesystem::status(Path("dist/a.html")).permissions(),
              std::filesystem::perms(0640));

    // Again: nothing changed, so nothing is rewritten (same inode, same time).
    MakeOld(Path("dist/a.html"));
    MakeOld(Path("dist/b.png"));
    struct stat first {};
    ASSERT_EQ(::stat(Path("dist/a.html").c_str(), &first), 0);
    ASSERT_EQ(Cli({"-q", "-r", "-o", "dist", "src"}).status, 0);
    struct stat second {};
    ASSERT_EQ(::stat(Path("dist/a.html").c_str(), &second), 0);
    EXPECT_EQ(first.st_ino, second.st_ino);
    for (const char* name : {"a.html", "b.png"}) {
        EXPECT_EQ(ModificationTime(Path(std::string("dist/") + name)).tv_sec, 1'000'000'000)
            << name;
    }

    // A changed mode is written; -p gives the source's times.
    ::chmod(Path("src/a.html").c_str(), 0644);
    ASSERT_EQ(Cli({"-q", "-p", "-r", "-o", "dist", "src"}).status, 0);
    EXPECT_EQ(std::filesystem::status(Path("dist/a.html")).permissions(),
              std::filesystem::perms(0644));
    EXPECT_TRUE(
        SameTime(ModificationTime(Path("dist/a.html")), ModificationTime(Path("src/a.html"))));
}

TEST_F(OutputFolder, MayLieInsideTheSourceWhereTheWalkNeverGoes) {
    Write("site/index.html", "<p>\n  a\n</p>\n");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--exclude=dist", "-o", "site/dist", "site"},
          std::vector<std::string>{"--exclude=dist", "-o", "dist", "."},
          std::vector<std::string>{"-o", "site/.build/out", "site"}}) {
        std::vector<std::string> run{"-q", "-r"};
        run.insert(run.end(), args.begin(), args.end());
        const std::string where = args.at(args.size() - 2);
        const ProcessResult r = RunProcess(TERSANOVA_CLI_PATH, run, {}, {"LC_ALL=C.UTF-8"},
                                           args.back() == "." ? Path("site") : folder_.string());
        EXPECT_EQ(r.status, 0) << where << ": " << r.err;
        const std::string written =
            args.back() == "." ? "site/dist/index.html" : where + "/index.html";
        EXPECT_EQ(Read(written), "<p> a </p> ") << where;
        std::filesystem::remove_all(Path("site/dist"));
    }
    // A walk that would go in is still refused.
    const ProcessResult refused = Cli({"-r", "--exclude=other", "-o", "site/dist", "site"});
    EXPECT_EQ(refused.status, 2);
}

}  // namespace
}  // namespace tersanova::testing
