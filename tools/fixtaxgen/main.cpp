// fixtaxgen: one source for the fixed sales-tax tables. Reads
// data/tax/fixed-tax-rates.csv (state_pos,state,rate_pos,listed_rate) and
// writes either the table files or the list include the dialog compiles in.
//   fixtaxgen files <csv> <out folder>
//   fixtaxgen include <csv> <out file>
//   fixtaxgen list <csv>           (the file names, one a line)
// The rule is documented in data/tax/README.md.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Entry {
    int state = 0;
    std::string stateName;
    int rate = 0;
    std::string listed;
};

int fail(const std::string& what)
{
    std::fprintf(stderr, "fixtaxgen: %s\n", what.c_str());
    return 1;
}

std::string pad(std::int64_t v, int width)
{
    std::string s = std::to_string(v);
    if (int(s.size()) < width)
        s.insert(0, std::size_t(width) - s.size(), '0');
    return s;
}

// The listed rate in percent times 10000, exactly ("7.250%" and "0.0725" both give 72500).
bool rateTimes10000(const std::string& listed, std::int64_t& out)
{
    std::string t = listed;
    int scale = 4;  // a percentage: 10^4
    if (!t.empty() && t.back() == '%')
        t.pop_back();
    else
        scale = 6;  // a fraction: percent * 10^4 = fraction * 10^6
    std::int64_t mant = 0;
    int decimals = -1;
    for (char c : t) {
        if (c == '.') {
            if (decimals >= 0)
                return false;
            decimals = 0;
        } else if (c >= '0' && c <= '9') {
            mant = mant * 10 + (c - '0');
            if (decimals >= 0)
                ++decimals;
        } else {
            return false;
        }
    }
    if (decimals < 0)
        decimals = 0;
    int shift = scale - decimals;
    if (shift < 0) {
        for (; shift < 0; ++shift) {
            if (mant % 10 != 0)
                return false;
            mant /= 10;
        }
    }
    for (; shift > 0; --shift)
        mant *= 10;
    out = mant;
    return true;
}

// One line (without CR LF) of the prepared file of a rate.
std::string tableLine(std::int64_t r10k)
{
    if ((r10k * 16) % 10000 == 0 && r10k > 0) {
        const std::int64_t s = r10k * 16 / 10000;  // the rate in sixteenths of a percent
        const std::int64_t g = std::gcd(s, std::int64_t(16));
        const std::int64_t n = s / g, d = 16 / g;
        if (n <= 72) {
            // b(k) = ceil((k - 1/2) * 100 / p) with p = n / d: the first amount
            // whose tax, rounded half up to the cent, reaches k.
            std::vector<std::int64_t> b;
            for (std::int64_t k = 1; k <= n + 1; ++k) {
                const std::int64_t num = (2 * k - 1) * 50 * d;
                b.push_back((num + n - 1) / n);
            }
            std::string inc;
            bool fits = true;
            for (std::size_t i = 1; i < b.size(); ++i) {
                const std::int64_t step = b[i] - b[i - 1];
                if (step > 99) {
                    fits = false;
                    break;
                }
                inc += pad(step, 2);
            }
            if (fits)
                return "02" + pad(r10k, 8) + pad(100 * d, 4) + pad(b[0], 8) + "0001" + "000000" + inc + "FF";
        }
    }
    return "01" + pad(r10k, 8) + "0000" + "00000000" + "0000" + "000000" + "FF";
}

bool readCsv(const char* path, std::vector<Entry>& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::string line;
    bool header = true;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty())
            continue;
        if (header) {
            header = false;
            if (line != "state_pos,state,rate_pos,listed_rate")
                return false;
            continue;
        }
        std::vector<std::string> f;
        std::stringstream ss(line);
        std::string part;
        while (std::getline(ss, part, ','))
            f.push_back(part);
        if (f.size() != 4 || f[0].size() != 2 || f[2].size() != 2)
            return false;
        Entry e;
        e.state = std::stoi(f[0]);
        e.stateName = f[1];
        e.rate = std::stoi(f[2]);
        e.listed = f[3];
        // Positions must follow the list order, or names and lists would drift.
        if (!out.empty()) {
            const Entry& p = out.back();
            const bool next = (e.state == p.state && e.rate == p.rate + 1 && e.stateName == p.stateName) ||
                              (e.state == p.state + 1 && e.rate == 0);
            if (!next)
                return false;
        } else if (e.state != 0 || e.rate != 0) {
            return false;
        }
        out.push_back(e);
    }
    return !out.empty();
}

std::string fileBase(const Entry& e) { return "ft" + pad(e.state, 2) + pad(e.rate, 2); }

bool writeFile(const std::filesystem::path& path, const std::string& bytes)
{
    // Written beside and renamed over, so an interrupted build leaves no half file.
    const std::filesystem::path tmp = path.string() + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        out << bytes;
        if (!out.flush())
            return false;
    }
    std::error_code ec;
    std::filesystem::rename(tmp, path, ec);
    return !ec;
}

std::string cQuote(const std::string& s)
{
    std::string r = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\')
            r += '\\';
        r += c;
    }
    return r + "\"";
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return fail("usage: fixtaxgen files|include|list <csv> [out]");
    const std::string mode = argv[1];
    std::vector<Entry> entries;
    if (!readCsv(argv[2], entries))
        return fail(std::string("bad or missing list ") + argv[2]);
    if (mode == "list") {
        for (const Entry& e : entries)
            std::printf("%s.dat\n", fileBase(e).c_str());
        return 0;
    }
    if (argc != 4)
        return fail("missing output");
    if (mode == "files") {
        std::error_code ec;
        std::filesystem::create_directories(argv[3], ec);
        for (const Entry& e : entries) {
            std::int64_t r10k = 0;
            if (!rateTimes10000(e.listed, r10k) || r10k > 99999999)
                return fail("rate not readable: " + e.listed);
            if (!writeFile(std::filesystem::path(argv[3]) / (fileBase(e) + ".dat"), tableLine(r10k) + "\r\n"))
                return fail("cannot write " + fileBase(e));
        }
        return 0;
    }
    if (mode == "include") {
        std::string out = "// Generated by fixtaxgen from data/tax/fixed-tax-rates.csv: do not edit.\n";
        out += "static const char* const kFixedTaxStateNames[] = {\n";
        int last = -1;
        for (const Entry& e : entries)
            if (e.state != last) {
                out += "    " + cQuote(e.stateName) + ",\n";
                last = e.state;
            }
        out += "};\nstatic const FixedTaxRate kFixedTaxRates[] = {\n";
        for (const Entry& e : entries)
            out += "    {" + std::to_string(e.state) + ", " + std::to_string(e.rate) + ", " + cQuote(e.listed) + "},\n";
        out += "};\n";
        return writeFile(argv[3], out) ? 0 : fail(std::string("cannot write ") + argv[3]);
    }
    return fail("unknown mode " + mode);
}
