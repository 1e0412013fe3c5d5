// demotool's own front: help for every subcommand, one wording of bad usage,
// and --verbose, run as the user would.
#include "support/tool_runner.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

namespace {

const std::string tool = std::string(VELMAR_BIN_DIR) + "/demotool";
// The subcommands whose help is tested. A new one must be added here, and to the cases of the
// usage test, to be covered.
const char* const commands[] = {"mkdata", "scene", "image", "asc", "clip", "sound", "pak", "sheet"};

TEST(DemotoolMain, EverySubcommandHasItsHelp)
{
    for (const char* c : commands)
        for (const char* flag : {"--help", "-h"}) {
            SCOPED_TRACE(std::string(c) + " " + flag);
            const tool_result r = run_tool(tool, std::string(c) + " " + flag);
            EXPECT_EQ(r.status, 0);
            EXPECT_EQ(r.err, "");
            // rfind with position 0 can match at the very start alone, so this is a starts-with
            // test. The space after the name keeps a longer command name from passing.
            EXPECT_EQ(r.out.rfind(std::string("usage: demotool ") + c + " ", 0), 0u) << r.out;
            EXPECT_GT(r.out.size(), 80u) << "says what the command does";
        }
    const tool_result all = run_tool(tool, "--help");
    EXPECT_EQ(all.status, 0);
    for (const char* c : commands)
        EXPECT_NE(all.out.find(std::string("  demotool ") + c + " "), std::string::npos) << c;
}

TEST(DemotoolMain, BadUsageHasOneWordingInEverySubcommand)
{
    // Pairs of subcommand and arguments; an empty string runs the subcommand bare. Each subcommand
    // in the list above appears at least once.
    const char* const cases[][2] = {
        {"mkdata", ""},          {"mkdata", "a b"},      {"mkdata", "--sheet"}, {"scene", ""},
        {"scene", "f --bogus"},  {"scene", "f --steps 0"}, {"image", ""},       {"image", "--flip"},
        {"asc", ""},             {"asc", "a b"},         {"asc", "--x"},        {"clip", ""},
        {"sound", ""},           {"sound", "a b"},       {"pak", ""},           {"pak", "zip a"},
        {"sheet", ""},           {"sheet", "o.png --columns 0 a.png"},
    };
    for (const auto& c : cases) {
        const std::string name = c[0];
        SCOPED_TRACE(name + " " + c[1]);
        const tool_result r = run_tool(tool, name + " " + c[1]);
        EXPECT_EQ(r.status, 2);
        // regex_match has to cover all of standard error: one line of reason, one of usage and one
        // pointing to the help, with nothing before or after.
        EXPECT_TRUE(std::regex_match(r.err, std::regex("demotool " + name + ": [^\n]+\nusage: demotool " + name +
                                                       " [^\n]*\nTry 'demotool " + name +
                                                       " --help' for more information\\.\n")))
            << r.err;
    }
}

TEST(DemotoolMain, VerboseIsTakenAnywhere)
{
    // Both runs lack the FILE. If the option were taken for it, the error would be a different
    // one, and the position of the option must not change the text.
    const tool_result front = run_tool(tool, "--verbose asc");
    const tool_result back = run_tool(tool, "asc --verbose");
    EXPECT_EQ(front.status, 2);
    EXPECT_EQ(front.err, back.err);
    EXPECT_NE(front.err.find("missing FILE"), std::string::npos) << "--verbose is not the FILE";
}

} // namespace
