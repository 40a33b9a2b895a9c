// A small mutation fuzzer: it reads seed documents, then runs the target on a fixed number of
// inputs made by mutating them, both byte by byte and as JSON (a value replaced by an unusual
// one, a key of another seed added, a value removed or copied), and stacks further mutations
// on recent inputs. It has no coverage feedback; what it finds comes from the sanitizers of
// the build and from the target's own checks. The input being run is saved as a file when the
// process dies on a fault.
//
//   fuzz_<target> [--runs N] [--seconds T] [--seed S] [--max-len BYTES] [--crash-dir DIR] [--quiet] PATH...
//   fuzz_<target> --replay FILE...
//
// PATHs are seed files or folders (searched through): .json and .txt files are seeds as they
// are; in .cpp and .h files every string literal that holds a JSON list or map is one (the
// tests' own sample documents). --seconds ends the run early after T seconds. The last line
// printed gives the inputs run and the inputs per second.

#include "driver/fuzz_target.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// Weak, so a target without a set-up step still links: the address is then null, and main tests it
// before the call.
extern "C" __attribute__((weak)) int LLVMFuzzerInitialize(int*, char***);

namespace {

// The input being run, kept where a dying process can still write it out.
std::string g_current;
// main replaces this before it installs the signal handlers, so the path is ready when a fault
// comes and need not be built in a dying process.
std::string g_crashPath = "fuzz-crash.input";

// Runs from a signal handler or the sanitizer's death callback, so it uses plain open and write:
// the heap and the stdio locks may be unusable at that point. If the file cannot be opened it
// gives up quietly, and the process goes on dying.
void saveCurrentInput()
{
    const int fd = ::open(g_crashPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const char* p = g_current.data();
    size_t left = g_current.size();
    // write may take fewer bytes than it was given, so the loop goes on from where it stopped. An
    // error or a zero count ends it, with what was written so far left in the file.
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n <= 0)
            break;
        p += n;
        left -= static_cast<size_t>(n);
    }
    ::close(fd);
    static const char note[] = "\nfuzz: the input that failed is saved in the crash file named above\n";
    (void)!::write(2, note, sizeof note - 1);
}

// Saves first, then puts the default action back and raises the same signal, so the process still
// ends with the status of the real fault. Without the reset the raise would lead back into this
// handler.
void onFatalSignal(int sig)
{
    saveCurrentInput();
    std::signal(sig, SIG_DFL);
    std::raise(sig);
}

// ---------------------------------------------------------------------------------------
// Seeds

void appendUtf8(std::string& out, unsigned cp)
{
    // Three bytes are the longest form needed, because the caller passes the value of four hex
    // digits, at most 0xFFFF. Example: 0xE4 gives 0xC0 | 3 = 0xC3, then 0x80 | 0x24 = 0xA4.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// The C++ string literals of a source text, adjacent literals joined ("a" "b" is "ab").
std::vector<std::string> stringLiterals(const std::string& src)
{
    std::vector<std::string> out;
    std::string pending;
    // Kept apart from pending.empty(), so that an empty literal "" still counts as one.
    bool havePending = false;
    size_t i = 0;
    auto flush = [&] {
        if (havePending)
            out.push_back(pending);
        pending.clear();
        havePending = false;
    };
    while (i < src.size()) {
        const char c = src[i];
        // Comments are skipped without a flush, so two literals with only a comment between them
        // are still joined, as the language does. At the end of the text the break still reaches
        // the last flush.
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '/') {
            i = src.find('\n', i);
            if (i == std::string::npos)
                break;
            continue;
        }
        if (c == '/' && i + 1 < src.size() && src[i + 1] == '*') {
            i = src.find("*/", i + 2);
            if (i == std::string::npos)
                break;
            i += 2;
            continue;
        }
        // Without this a '"' in the source would be taken for the start of a string. The inner
        // test steps over an escaped character, so '\'' does not end early.
        if (c == '\'') {  // a character literal: skip it whole
            ++i;
            while (i < src.size() && src[i] != '\'') {
                if (src[i] == '\\')
                    ++i;
                ++i;
            }
            ++i;
            flush();
            continue;
        }
        // A raw literal ends only at its own delimiter: for R"js({"a":1})js" the text searched for
        // is )js" and the content is {"a":1}. Nothing inside is unescaped.
        if (c == 'R' && i + 1 < src.size() && src[i + 1] == '"') {
            const size_t open = src.find('(', i + 2);
            if (open == std::string::npos)
                break;
            const std::string close = ")" + src.substr(i + 2, open - i - 2) + "\"";
            const size_t end = src.find(close, open + 1);
            if (end == std::string::npos)
                break;
            pending += src.substr(open + 1, end - open - 1);
            havePending = true;
            i = end + close.size();
            continue;
        }
        if (c == '"') {
            ++i;
            while (i < src.size() && src[i] != '"') {
                // Escapes are decoded here, because the seed must be the text the program would
                // see: {\"a\":1} in the source becomes {"a":1}.
                if (src[i] == '\\' && i + 1 < src.size()) {
                    const char e = src[i + 1];
                    i += 2;
                    switch (e) {
                    case 'n': pending += '\n'; break;
                    case 't': pending += '\t'; break;
                    case 'r': pending += '\r'; break;
                    case '0': pending += '\0'; break;
                    case 'u':
                        // i already stands past the u, on the first of the four hex digits.
                        if (i + 4 <= src.size()) {
                            appendUtf8(pending, static_cast<unsigned>(std::strtoul(src.substr(i, 4).c_str(), nullptr, 16)));
                            i += 4;
                        }
                        break;
                    default: pending += e; break;
                    }
                    continue;
                }
                pending += src[i++];
            }
            ++i;
            havePending = true;
            continue;
        }
        // White space keeps adjacent literals together and anything else parts them: "a" "b" gives
        // ab, while the comma in "a", "b" gives two literals.
        if (!std::isspace(static_cast<unsigned char>(c)))
            flush();
        ++i;
    }
    flush();
    return out;
}

// Reads in binary, so the bytes reach the target unchanged. A file that cannot be opened gives an
// empty string, not an error.
std::string readFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The first character is tested because the parser also accepts bare values: a literal such as
// "42" or "null" is valid JSON but no document worth keeping as a seed.
bool looksLikeJsonDocument(const std::string& text)
{
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || (text[start] != '{' && text[start] != '['))
        return false;
    return Json::accept(text);
}

// A .json, .txt or .input file becomes one seed even if it is not JSON. .input is the ending of
// the saved crash files, so an earlier crash can serve as a seed. Files with other endings are
// passed over without a message.
void addSeedsFrom(const fs::path& path, std::vector<std::string>& seeds)
{
    const std::string ext = path.extension().string();
    if (ext == ".json" || ext == ".txt" || ext == ".input") {
        seeds.push_back(readFile(path));
    } else if (ext == ".cpp" || ext == ".h") {
        // extraSeedLiteral is weak and null in a target that does not define it, hence the test of
        // its address before the call. The literal is moved only after both tests have read it.
        for (auto& literal : stringLiterals(readFile(path)))
            if (literal.size() >= 2 &&
                (looksLikeJsonDocument(literal) || (tabrune::fuzz::extraSeedLiteral && tabrune::fuzz::extraSeedLiteral(literal))))
                seeds.push_back(std::move(literal));
    }
}

// ---------------------------------------------------------------------------------------
// Mutations

class Mutator {
public:
    Mutator(std::vector<std::string> seeds, uint64_t seed, size_t maxLen)
        : seeds_(std::move(seeds)), rng_(seed), maxLen_(maxLen)
    {
        // The set drops duplicates and sorts, so the order of keys_ depends on nothing but the
        // seeds. Seeds that do not parse give no keys but are still used as bases.
        std::set<std::string> keys;
        for (const auto& s : seeds_) {
            Json doc = Json::parse(s, nullptr, false);
            if (!doc.is_discarded())
                collectKeys(doc, keys);
        }
        keys_.assign(keys.begin(), keys.end());
        for (const auto& k : keys_)
            tokens_.push_back("\"" + k + "\"");
        // Besides punctuation these hold numbers just past the 64-bit ranges (one below the
        // smallest signed, one above the largest unsigned), a lone surrogate escape, and byte
        // sequences that are broken or cut-off UTF-8.
        for (const char* t : {"{", "}", "[", "]", "\"", ":", ",", "null", "true", "false", "-", "0", "1e999",
                              "-9223372036854775809", "18446744073709551616", "1.7976931348623157e308",
                              "\"\\u0000\"", "\"\\ud800\"", "\\", "\"\\\"", "{}", "[]", "[[[[[[[[", "]]]]]]]]",
                              "\xff", "\xc3\x28", "\xe2\x82", "\xf0\x9f\x98\x80"})
            tokens_.push_back(t);
        if (tabrune::fuzz::dictionary)
            for (auto& t : tabrune::fuzz::dictionary())
                tokens_.push_back(std::move(t));
    }

    // The base is a recent input one time in three, once there are any, and otherwise a seed. Half
    // the inputs try the JSON mutation, and one in four of those that succeed gets byte mutations
    // on top. A base that is not JSON falls through to the byte mutations. seeds_ must not be
    // empty.
    std::string next()
    {
        std::string base;
        if (!recent_.empty() && pick(3) == 0)
            base = recent_[pick(recent_.size())];
        else
            base = seeds_[pick(seeds_.size())];
        std::string out = base;
        bool stillJson = false;  // known to be JSON without reading it again
        if (pick(2) == 0 && mutateJson(out)) {
            stillJson = true;
            if (pick(4) == 0) {
                mutateBytes(out);
                stillJson = false;
            }
        } else {
            mutateBytes(out);
        }
        // The base's own size counts when it is above the limit, so a large seed is not cut but
        // cannot grow either: with a limit of 65536 and a base of 100000 bytes, the result is held
        // to 100000.
        if (out.size() > std::max(maxLen_, base.size()))
            out.resize(std::max(maxLen_, base.size()));
        // Small documents are kept to mutate further: they run fastest, and a large seed is
        // still picked as a base now and then.
        if (stillJson && out.size() <= std::min<size_t>(maxLen_, 16 * 1024)) {
            // After 256 entries a new document overwrites a random one, which bounds the memory
            // and keeps the pool changing.
            if (recent_.size() < 256)
                recent_.push_back(out);
            else
                recent_[pick(recent_.size())] = out;
        }
        return out;
    }

private:
    // Gives 0 to n - 1. For n = 0 it returns 0, since n - 1 would wrap round to the largest
    // size_t; the caller must still not index an empty list with it.
    size_t pick(size_t n) { return n == 0 ? 0 : std::uniform_int_distribution<size_t>(0, n - 1)(rng_); }

    static void collectKeys(const Json& v, std::set<std::string>& keys)
    {
        if (v.is_object()) {
            for (auto it = v.begin(); it != v.end(); ++it) {
                keys.insert(it.key());
                collectKeys(it.value(), keys);
            }
        } else if (v.is_array()) {
            for (const auto& e : v)
                collectKeys(e, keys);
        }
    }

    Json unusualValue()
    {
        // Cases 0 to 38 are fixed kinds, so the random real under default comes up for one pick in
        // forty.
        switch (pick(40)) {
        case 0: return nullptr;
        case 1: return true;
        case 2: return false;
        case 3: return 0;
        case 4: return -1;
        case 5: return std::numeric_limits<int64_t>::max();
        case 6: return std::numeric_limits<int64_t>::min();
        case 7: return std::numeric_limits<uint64_t>::max();
        case 8: return uint64_t{1} << 63;
        case 9: return 1.7976931348623157e308;
        case 10: return -1.7976931348623157e308;
        case 11: return 5e-324;
        case 12: return -0.0;
        case 13: return 0.5;
        case 14: return 1.7e12;
        case 15: return 9.2233720368547758e18;
        case 16: return "";
        case 17: return "0";
        case 18: return "-1";
        case 19: return "1e999";
        case 20: return "NaN";
        case 21: return "0x7fffffffffffffff";
        case 22: return "-9223372036854775809";
        case 23: return "+999999-12-31T23:59:59.999999+23:59";
        case 24: return "-999999-01-01T00:00:00Z";
        case 25: return "2024-02-30T25:61:61Z";
        case 26: return "1970-01-01T00:00:00.000000Z";
        case 27: return "2026-12-16T10:00:00.123456789+14:00";
        case 28: return std::string(2000, 'x');
        // The length is given because the constructor would otherwise stop at the zero byte and
        // yield just "a".
        case 29: return std::string("a\0b", 3);
        case 30: return "\xc3\xa4\xe6\xbc\xa2\xf0\x9f\x98\x80";
        case 31: return "[1, 2]";
        case 32: return Json::object();
        case 33: return Json::array();
        case 34: {
            // Ends as 301 nested lists, to try readers that recurse. collectNodes goes down only
            // to depth 64, so the inner layers are never picked for a mutation themselves.
            Json deep = Json::array();
            for (int i = 0; i < 300; ++i)
                deep = Json::array({deep});
            return deep;
        }
        case 35: return Json::array({1, "a", nullptr, Json::object()});
        case 36: return std::to_string(static_cast<int64_t>(rng_()));
        case 37: return static_cast<int64_t>(rng_());
        case 38: return keys_.empty() ? Json("") : Json(keys_[pick(keys_.size())]);
        // A number from 0 to 999.999 scaled by a power of two between -70 and 69, which spreads
        // the reals over many magnitudes.
        default: return std::ldexp(static_cast<double>(rng_() % 1000000) / 1000.0, static_cast<int>(pick(140)) - 70);
        }
    }

    void collectNodes(Json& v, std::vector<Json*>& nodes, int depth)
    {
        // Bounds the recursion and the list on big or deep documents. The root is always added, so
        // the caller has at least one node to pick from.
        if (nodes.size() > 4096 || depth > 64)
            return;
        nodes.push_back(&v);
        if (v.is_object() || v.is_array())
            for (auto& e : v)
                collectNodes(e, nodes, depth + 1);
    }

    bool mutateJson(std::string& text)
    {
        Json doc = Json::parse(text, nullptr, false);
        // The text is left untouched on this path, so next() can hand the same text to
        // mutateBytes.
        if (doc.is_discarded())
            return false;
        const size_t ops = 1 + pick(3);
        for (size_t op = 0; op < ops; ++op) {
            // Collected afresh for each operation: the one before may have removed values or moved
            // them in memory, which leaves the old pointers dangling.
            std::vector<Json*> nodes;
            collectNodes(doc, nodes, 0);
            Json& node = *nodes[pick(nodes.size())];
            switch (pick(8)) {
            case 0:
            case 1: node = unusualValue(); break;
            case 2:  // a key of some seed, with an unusual value
                // Adds the key, or overwrites its value if the object already has it.
                if (node.is_object() && !keys_.empty())
                    node[keys_[pick(keys_.size())]] = unusualValue();
                else
                    node = unusualValue();
                break;
            case 3:  // one member or element fewer
                if ((node.is_object() || node.is_array()) && !node.empty()) {
                    auto it = node.begin();
                    // JSON iterators over an object do not support adding an offset, so the
                    // position is reached with std::advance.
                    std::advance(it, static_cast<long>(pick(node.size())));
                    node.erase(it);
                }
                break;
            // The value picked may be node itself or one that contains it. The assignment takes
            // its argument by value, so the copy is complete before node changes.
            case 4: node = *nodes[pick(nodes.size())]; break;  // a copy of another value
            case 5:  // the same value as text, or text read as a number
                if (node.is_number() || node.is_boolean())
                    node = node.dump();
                else if (node.is_string()) {
                    Json parsed = Json::parse(node.get<std::string>(), nullptr, false);
                    // The text "12" becomes the number 12, and "[1, 2]" becomes a list. Text that
                    // does not parse gets a 0 at its end instead: "abc" turns into "abc0".
                    node = parsed.is_discarded() ? Json(node.get<std::string>() + "0") : parsed;
                }
                break;
            case 6:  // wrapped into a list, or a list's elements repeated
                if (node.is_array() && !node.empty() && node.size() < 512)
                    for (size_t i = 0, n = node.size(); i < n; ++i)
                        node.push_back(node[i]);
                else
                    node = Json::array({node});
                break;
            default:  // a whole number as a real and the other way round
                if (node.is_number_integer())
                    node = static_cast<double>(node.get<int64_t>()) + 0.5;
                else if (node.is_number_float())
                    node = static_cast<int64_t>(std::clamp(node.get<double>(), -9e18, 9e18));
                else
                    node = unusualValue();
                break;
            }
        }
        // One document in eight is written with indentation, so white space between tokens is
        // tried too. The replace handler keeps dump from throwing on invalid UTF-8.
        text = doc.dump(pick(8) == 0 ? 2 : -1, ' ', false, Json::error_handler_t::replace);
        return true;
    }

    void mutateBytes(std::string& s)
    {
        const size_t ops = 1 + pick(4);
        for (size_t op = 0; op < ops; ++op) {
            // The range includes s.size(), so an insertion can also append. It is drawn again for
            // each operation because the length changes.
            const size_t at = pick(s.size() + 1);
            switch (pick(8)) {
            case 0:
                // Flips a single bit.
                if (!s.empty())
                    s[pick(s.size())] ^= static_cast<char>(1u << pick(8));
                break;
            case 1:
                if (!s.empty())
                    s[pick(s.size())] = static_cast<char>(rng_());
                break;
            case 2:
            case 3: s.insert(at, tokens_[pick(tokens_.size())]); break;
            case 4:
                // A position at the very end is moved back to the last byte, so that something is
                // removed. erase stops at the end by itself when fewer than the chosen 1 to 16
                // bytes are left.
                if (!s.empty())
                    s.erase(at < s.size() ? at : s.size() - 1, 1 + pick(16));
                break;
            case 5:
                if (!s.empty()) {
                    const size_t from = pick(s.size());
                    s.insert(at, s.substr(from, 1 + pick(64)));
                }
                break;
            case 6: {  // a piece of another seed
                const std::string& other = seeds_[pick(seeds_.size())];
                if (!other.empty()) {
                    const size_t from = pick(other.size());
                    s.insert(at, other.substr(from, 1 + pick(256)));
                }
                break;
            }
            // Cuts the input off at a random place, possibly to nothing; at is never beyond the
            // size, so this cannot lengthen it.
            default: s.resize(at); break;
            }
        }
    }

    std::vector<std::string> seeds_;
    std::vector<std::string> recent_;
    std::vector<std::string> keys_;
    std::vector<std::string> tokens_;
    // The one source of randomness for all choices: the same seeds, seed number and length limit
    // give the same run of inputs with the same standard library. An added or reordered draw
    // changes every input after it.
    std::mt19937_64 rng_;
    size_t maxLen_;
};

void runOne(const std::string& input)
{
    // The copy is made before the call, so the crash file holds exactly the bytes the target was
    // reading.
    g_current = input;
    LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(g_current.data()), g_current.size());
}

int usage(const char* self)
{
    std::fprintf(stderr,
                 "usage: %s [--runs N] [--seconds T] [--seed S] [--max-len BYTES] [--crash-dir DIR] [--quiet] PATH...\n"
                 "       %s --replay FILE...\n",
                 self, self);
    return 2;
}

}  // namespace

namespace tabrune::fuzz {

// abort raises SIGABRT, and the handler main installed for it saves the input. A finding during
// the target's set-up comes before that, so it prints its message but saves no file.
void finding(const char* what)
{
    std::fprintf(stderr, "fuzz: finding: %s\n", what);
    std::abort();
}

}  // namespace tabrune::fuzz

int main(int argc, char** argv)
{
    uint64_t runs = 10000;
    double maxSeconds = 0;  // 0: no limit
    uint64_t seed = 1;
    size_t maxLen = 64 * 1024;
    bool quiet = false;
    bool replay = false;
    std::string crashDir = ".";
    std::vector<std::string> paths;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // Takes the next argument as the option's value and moves i past it, so the loop does not
        // read it as a path. If none is left, the usage is printed and the process exits with 2.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) {
                usage(argv[0]);
                std::exit(2);
            }
            return argv[++i];
        };
        if (a == "--runs")
            runs = std::stoull(value());
        else if (a == "--seconds")
            maxSeconds = std::stod(value());
        else if (a == "--seed")
            seed = std::stoull(value());
        else if (a == "--max-len")
            maxLen = std::stoull(value());
        else if (a == "--crash-dir")
            crashDir = value();
        else if (a == "--quiet")
            quiet = true;
        else if (a == "--replay")
            replay = true;
        else if (a.rfind("--", 0) == 0)
            return usage(argv[0]);
        else
            paths.push_back(a);
    }
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    const std::string name = fs::path(argv[0]).filename().string();
    // For a program called fuzz_lan and --crash-dir out this is out/crash-fuzz_lan.input. The
    // folder is not created here, and a later fault of the same target overwrites the file.
    g_crashPath = (fs::path(crashDir) / ("crash-" + name + ".input")).string();
    for (int sig : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL})
        std::signal(sig, onFatalSignal);
#if defined(__SANITIZE_ADDRESS__)
    // A sanitizer report can end the process without any of the signals above, so the saving is
    // hooked in here as well.
    __sanitizer_set_death_callback(saveCurrentInput);
#endif

    // Runs the files as they are, with no mutation. Each is read into memory first, so if the
    // crash file itself is replayed and fails again, it is rewritten with the same bytes.
    if (replay) {
        for (const auto& p : paths)
            runOne(readFile(p));
        std::printf("%s: replayed %zu inputs, no finding\n", name.c_str(), paths.size());
        return 0;
    }

    std::vector<std::string> seeds = tabrune::fuzz::builtInSeeds();
    for (const auto& p : paths) {
        std::error_code ec;
        if (fs::is_directory(p, ec)) {
            std::vector<fs::path> files;
            for (const auto& entry : fs::recursive_directory_iterator(p, ec))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());  // the same order, so a seed number repeats a run
            for (const auto& f : files)
                addSeedsFrom(f, seeds);
        } else if (fs::exists(p, ec)) {
            addSeedsFrom(p, seeds);
        } else {
            std::fprintf(stderr, "%s: no such seed path: %s\n", name.c_str(), p.c_str());
            return 2;
        }
    }
    std::sort(seeds.begin(), seeds.end());
    // unique drops only equal neighbours, so it relies on the sort just before. Sorting also makes
    // the list independent of the order of the paths.
    seeds.erase(std::unique(seeds.begin(), seeds.end()), seeds.end());
    // The mutator picks from this list without checking that it has entries.
    if (seeds.empty())
        seeds.push_back("{}");

    const auto start = std::chrono::steady_clock::now();
    // Each seed runs once unchanged before any mutation. These runs do not count towards --runs
    // and are not cut short by --seconds.
    for (const auto& s : seeds)
        runOne(s);
    Mutator mutator(seeds, seed, maxLen);
    auto lastReport = start;
    uint64_t done = 0;
    while (done < runs) {
        runOne(mutator.next());
        ++done;
        // True at every 1024th input, so the clock is not read each time. --seconds can therefore
        // be overrun by up to 1024 inputs, and with --runs 1000 it is never looked at.
        if ((done & 0x3FF) == 0) {
            const auto now = std::chrono::steady_clock::now();
            const double secs = std::chrono::duration<double>(now - start).count();
            if (maxSeconds > 0 && secs > maxSeconds)
                break;
            if (!quiet && now - lastReport > std::chrono::seconds(10)) {
                lastReport = now;
                std::printf("%s: %llu inputs, %.0f inputs/s\n", name.c_str(), static_cast<unsigned long long>(done),
                            static_cast<double>(done) / secs);
                std::fflush(stdout);
            }
        }
    }
    const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Reached only if no input stopped the process. The rate includes the seeds, and the floor of
    // 1e-9 seconds keeps the division from dividing by zero.
    std::printf("%s: %zu seeds, %llu mutated inputs in %.1f s (%.0f inputs/s), seed %llu, no finding\n", name.c_str(),
                seeds.size(), static_cast<unsigned long long>(done), secs,
                static_cast<double>(done + seeds.size()) / std::max(secs, 1e-9), static_cast<unsigned long long>(seed));
    return 0;
}
