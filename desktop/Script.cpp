/*
 * Turns script text into a list of checked commands; nothing is run here. Each line is cut into
 * words, the first word picks a row of the syntax table, the row bounds the argument count, and
 * the arguments are then read into the command. The first bad line ends the parse, and the
 * caller's script is replaced only after every line has passed. Loading from a file reads it whole
 * and hands the text to the same parser, with the path as the name shown in errors.
 */
#include "desktop/Script.h"

#include "desktop/Parse.h"

#include "platform/Clock.h"

#include <filesystem>
#include <fstream>
#include <sstream>

namespace host {
namespace {

// A '#' starts a comment, except one followed by a digit (or '-' and a
// digit): that is a tag in a tapnode path ("#12", "bg/#-3").
bool startsComment(const std::string& line, size_t i)
{
    auto digit = [&](size_t k) { return k < line.size() && line[k] >= '0' && line[k] <= '9'; };
    return line[i] == '#' && !digit(i + 1) && !(i + 1 < line.size() && line[i + 1] == '-' && digit(i + 2));
}

// Words of a line; "quoted text" is one word; a comment ends the line.
bool split(const std::string& line, std::vector<std::string>& words, std::string& error)
{
    // Traced: waitfor "level 3" 5 # note gives three words, waitfor, level 3 and 5, since the '#'
    // is followed by a space.
    size_t i = 0;
    while (i < line.size()) {
        char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (startsComment(line, i)) {
            break;
        } else if (c == '"') {
            // There is no escape, so a quoted word cannot hold a quote itself. Two quotes side by
            // side give an empty word, which still counts as an argument.
            size_t end = line.find('"', i + 1);
            if (end == std::string::npos) {
                error = "unclosed quote";
                return false;
            }
            words.push_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            // A bare word also stops at a quote or a comment: bg/#12 stays whole, a#b gives just
            // a. The first character is known to be none of the stoppers, so i moves on each time
            // round.
            size_t end = i;
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' && line[end] != '\r' &&
                   line[end] != '"' && !startsComment(line, end)) {
                ++end;
            }
            words.push_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// A level number: plain decimal, 1 or more (the game refuses a level past its last).
bool levelNumber(const std::string& s, int& out)
{
    int v = 0;
    if (!parseInt(s, v) || v < 1) {
        return false;
    }
    out = v;
    return true;
}

// How long waitfor runs at most when the line does not say.
constexpr double kDefaultWaitFor = 60;

// One command word with its argument limits, not counting the word itself. parseArgs indexes args
// without checking, so minArgs has to cover what its case reads.
struct Syntax {
    const char* word;
    ScriptCommand::Kind kind;
    int minArgs;
    int maxArgs;
    const char* usage;
};

// A new row that takes arguments also needs a case in parseArgs, or the default there accepts them
// unread. CLOCK_ADVANCE has no row, as parseArgs derives it from the clock row.
const Syntax kSyntax[] = {
    {"at", ScriptCommand::AT, 1, 1, "at SECONDS"},
    {"wait", ScriptCommand::WAIT, 1, 1, "wait SECONDS"},
    {"tap", ScriptCommand::TAP, 2, 2, "tap X Y"},
    {"drag", ScriptCommand::DRAG, 4, 5, "drag X1 Y1 X2 Y2 [STEPS]"},
    {"press", ScriptCommand::PRESS, 2, 2, "press X Y"},
    {"move", ScriptCommand::MOVE, 2, 2, "move X Y"},
    {"release", ScriptCommand::RELEASE, 2, 2, "release X Y"},
    {"back", ScriptCommand::BACK, 0, 0, "back"},
    {"background", ScriptCommand::BACKGROUND, 0, 0, "background"},
    {"foreground", ScriptCommand::FOREGROUND, 0, 0, "foreground"},
    {"clock", ScriptCommand::CLOCK_SET, 1, 1, "clock \"YYYY-MM-DD HH:MM:SS\" | clock +SECONDS"},
    {"video", ScriptCommand::VIDEO, 1, 1, "video RESULT"},
    {"switch", ScriptCommand::SWITCH, 2, 2, "switch NAME VALUE"},
    {"dump", ScriptCommand::DUMP, 1, 1, "dump FILE"},
    {"screenshot", ScriptCommand::SCREENSHOT, 1, 1, "screenshot FILE"},
    {"level", ScriptCommand::LEVEL, 1, 1, "level N"},
    {"tapnode", ScriptCommand::TAPNODE, 1, 1, "tapnode PATH"},
    {"waitfor", ScriptCommand::WAITFOR, 1, 2, "waitfor TEXT [SECONDS]"},
    {"kill", ScriptCommand::KILL, 0, 0, "kill"},
    {"quit", ScriptCommand::QUIT, 0, 0, "quit"},
};

// Fills cmd from the words after the command word; returns what is wrong, or "".
std::string parseArgs(ScriptCommand& cmd, const Syntax& syn, const std::vector<std::string>& args)
{
    // Reads the first n arguments as coordinates. n must be 2 or 4: v has room for four, and b is
    // set just for four.
    auto points = [&](size_t n) -> bool {
        float v[4];
        for (size_t i = 0; i < n; ++i) {
            if (!parseFloat(args[i], v[i])) {
                return false;
            }
        }
        cmd.a = engine::Vec2(v[0], v[1]);
        if (n == 4) {
            cmd.b = engine::Vec2(v[2], v[3]);
        }
        return true;
    };
    switch (syn.kind) {
    case ScriptCommand::AT:
    case ScriptCommand::WAIT:
        if (!parseSeconds(args[0], cmd.seconds)) {
            return "expected seconds >= 0 (plain decimal, at most 1e12), got '" + args[0] + "'";
        }
        return "";
    case ScriptCommand::TAP:
    case ScriptCommand::PRESS:
    case ScriptCommand::MOVE:
    case ScriptCommand::RELEASE:
        return points(2) ? "" : "expected two numbers (plain decimal, within a float)";
    case ScriptCommand::DRAG:
        if (!points(4)) {
            return "expected four numbers (plain decimal, within a float)";
        }
        // Set first so that a four-argument drag keeps it; a fifth argument overwrites it.
        cmd.steps = 10;
        if (args.size() == 5 && (!parseInt(args[4], cmd.steps) || cmd.steps < 1 || cmd.steps > 100000)) {
            return "expected a step count from 1 to 100000, got '" + args[4] + "'";
        }
        return "";
    case ScriptCommand::CLOCK_SET:
        // The sign picks the relative form: +90 becomes CLOCK_ADVANCE with seconds 90.
        if (!args[0].empty() && args[0][0] == '+') {
            cmd.kind = ScriptCommand::CLOCK_ADVANCE;
            if (!parseSeconds(args[0].substr(1), cmd.seconds)) {
                return "expected +SECONDS (plain decimal, at most 1e12), got '" + args[0] + "'";
            }
            return "";
        }
        // The date holds a space, so it must be quoted to arrive as one word; unquoted it makes
        // two arguments and fails the count.
        if (!platform::Clock::parse(args[0], cmd.time)) {
            return "expected \"YYYY-MM-DD HH:MM:SS\", got '" + args[0] + "'";
        }
        return "";
    case ScriptCommand::VIDEO:
        return parseInt(args[0], cmd.value) ? "" : "expected an integer result, got '" + args[0] + "'";
    case ScriptCommand::SWITCH:
        cmd.text = args[0];
        return parseInt(args[1], cmd.value) ? "" : "expected an integer value, got '" + args[1] + "'";
    case ScriptCommand::DUMP:
    case ScriptCommand::SCREENSHOT:
        cmd.text = args[0];
        // An empty quoted word passes the argument count, so it has to be refused here.
        return args[0].empty() ? "expected a file name" : "";
    case ScriptCommand::TAPNODE: {
        cmd.text = args[0];
        std::string wrong;
        // An empty return means success to parseScript, so a failed path parse has to leave its
        // reason in wrong.
        return cmd.path.parse(args[0], wrong) ? "" : wrong;
    }
    case ScriptCommand::WAITFOR:
        cmd.text = args[0];
        cmd.seconds = kDefaultWaitFor;
        if (args[0].empty()) {
            return "expected a text to wait for";
        }
        if (args.size() == 2 && !parseSeconds(args[1], cmd.seconds)) {
            return "expected seconds >= 0 (plain decimal, at most 1e12), got '" + args[1] + "'";
        }
        return "";
    case ScriptCommand::LEVEL:
        return levelNumber(args[0], cmd.value) ? "" : "expected a level number from 1, got '" + args[0] + "'";
    default:
        return "";
    }
}

} // namespace

bool Script::hasQuit() const
{
    for (const ScriptCommand& c : commands) {
        if (c.kind == ScriptCommand::QUIT) {
            return true;
        }
    }
    return false;
}

bool parseScript(const std::string& text, const std::string& fileName, Script& out, std::string& error)
{
    std::istringstream in(text);
    std::string line;
    int number = 0;
    Script script;
    while (std::getline(in, line)) {
        // Blank and comment lines count too, so the number in errors and in cmd.line is the one an
        // editor shows.
        ++number;
        auto fail = [&](const std::string& what) {
            error = fileName + ":" + std::to_string(number) + ": " + what;
            return false;
        };
        std::vector<std::string> words;
        std::string why;
        if (!split(line, words, why)) {
            return fail(why);
        }
        if (words.empty()) {
            continue;
        }
        const Syntax* syn = nullptr;
        for (const Syntax& s : kSyntax) {
            if (words[0] == s.word) {
                syn = &s;
            }
        }
        if (!syn) {
            return fail("unknown command '" + words[0] + "'");
        }
        std::vector<std::string> args(words.begin() + 1, words.end());
        if (static_cast<int>(args.size()) < syn->minArgs || static_cast<int>(args.size()) > syn->maxArgs) {
            return fail(std::string("usage: ") + syn->usage);
        }
        ScriptCommand cmd;
        cmd.kind = syn->kind;
        cmd.line = number;
        std::string wrong = parseArgs(cmd, *syn, args);
        if (!wrong.empty()) {
            return fail(words[0] + ": " + wrong);
        }
        script.commands.push_back(std::move(cmd));
    }
    // Text with no commands gets here as well and gives an empty script and true.
    out = std::move(script);
    return true;
}

bool loadScript(const std::string& path, Script& out, std::string& error)
{
    // A directory opens as a stream on Linux and reads as nothing.
    std::error_code ec;
    // With ec a missing path gives false instead of an exception, and the open below reports it.
    if (std::filesystem::is_directory(path, ec)) {
        error = "cannot read script " + path + ": it is a directory";
        return false;
    }
    // Read as raw bytes; split takes the '\r' of a CRLF line end as a space.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "cannot read script " + path;
        return false;
    }
    std::ostringstream text;
    // An empty file sets the fail bit on text, not on in, and still goes on as an empty script.
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read script " + path;
        return false;
    }
    return parseScript(text.str(), path, out, error);
}

} // namespace host
