// The PC data files: their names and paths, probing, numbered copies and the
// default row, and the split of a record into the table.
#include <algorithm>
#include <cmath>
#include <vector>

#include "internal.h"
#include "kavora/cardlist.h"
#include "kavora/codetable.h"
#include "kavora/filelist.h"
#include "kavora/kavoraini.h"
#include "kavora/linking.h"
#include "kavora/mssage.h"
#include "msgbox/msgbox.h"
#include "plat/fs.h"
#include "plat/posfile.h"
#include "record_store.h"

namespace kavora {

using namespace detail;

namespace detail {

bool noFileGroup(std::string_view name)
{
    return !name.empty() && (name[0] == '\\' || name[0] == '^' || name[0] == '#' || name[0] == '[');
}

std::string ext() { return globals().PcDataExt; }

// A group's data file: the name and the PC data extension; a name that
// carries an extension of its own ("FuncText.bck") names its file as is.
std::string dataFile(std::string_view name)
{
    return name.find('.') != std::string_view::npos ? std::string(name) : std::string(name) + ext();
}

bool fileThere(const std::string& path) { return !path.empty() && plat::exists(path) && !plat::isFolder(path); }

// Something stands under a data file's name (or its numbered name) that
// cannot be read as a file: the box says which file and why, and the card
// is not loaded, so that no save goes over it. A readable file under the
// name the load opens first ends the search: the load reads that one only.
bool dataFileUnreadable(const CardData& c, std::string_view name)
{
    const std::string opened = workPath(dataFile(name));
    // The load opens the group's own file ("FuncText.bck" as named, any other
    // name with the PC data extension), else the numbered name.
    for (const std::string& path : {opened, workPath(kv::rtrimBlanks(name) + c.DataBlockSuffix + ext())}) {
        const plat::FileProblem problem = plat::readProblem(path);
        if (problem == plat::FileProblem::None && path == opened)
            return false;
        const char* why = nullptr;
        switch (problem) {
        case plat::FileProblem::NotRegular: why = "not a regular file"; break;
        case plat::FileProblem::NoPermission: why = "no permission to read it"; break;
        case plat::FileProblem::LinkLoop: why = "a link that leads to itself"; break;
        default: break;
        }
        if (!why)
            continue;
        logLine("data file cannot be read (" + std::string(why) + "): " + path);
        ui::msgBox(GetMessageText(0, 4) + "\r\n" + path + ": " + why, ui::vbOKOnly, GetMessageText(1, 10));
        return true;
    }
    return false;
}

// The most a whole-table file of this card can hold: every record with each
// field at its widest, quoted, plus room to spare for what the reader
// tolerates. A larger file is refused before it is read.
std::uint64_t tableFileBound(const CardData& c, std::int32_t records)
{
    std::uint64_t line = 2;
    for (const FieldDef& f : c.FieldTable)
        line += std::uint64_t(std::max(f.Width, 0)) + 3;
    line = std::max<std::uint64_t>(line * 4, 1024);
    return std::uint64_t(std::max(records, 1)) * line;
}

std::int32_t commaFields(std::string_view line) { return std::int32_t(std::count(line.begin(), line.end(), ',')) + 1; }

// Field count and record length L of a file's first line (L includes CR LF).
void firstLineShape(std::string_view bytes, std::int32_t& fields, std::uint64_t& length)
{
    std::size_t lf = bytes.find('\n');
    std::size_t cr = bytes.find('\r');
    std::size_t end = std::min(lf, cr);
    if (end == std::string_view::npos)
        end = bytes.size();
    fields = commaFields(bytes.substr(0, end));
    length = lf == std::string_view::npos ? bytes.size() + 2 : lf + 1;
}

std::string join(const RecordTable& t, std::int32_t first, std::int32_t last, std::int32_t row)
{
    std::string line;
    for (std::int32_t col = first; col <= last; ++col) {
        if (col > first)
            line += ',';
        line += t.rtrimmed(col, row);
    }
    return line;
}

// The file a writer of a group uses: plain, else "fl" & name & block.
std::string writerPath(const CardData& c, std::string_view name)
{
    std::string p = workPath(dataFile(kv::rtrimBlanks(name)));
    if (fileThere(p))
        return p;
    p = workPath("fl" + kv::rtrimBlanks(name) + c.DataBlockSuffix + ext());
    return fileThere(p) ? p : std::string();
}

std::int32_t copiesOf(const CardData& c, std::string_view name)
{
    for (const FieldDef& f : c.FieldTable)
        if (f.ColumnName == name)
            return f.GroupFileCount <= 0 ? 1 : (f.GroupFileCount == 1 ? 1 : f.GroupFileCount);
    return 1;
}

std::string numberedPath(std::string_view name, std::int32_t copy)
{
    return workPath("fl" + std::string(name) + twoDigits(copy).substr(0, 2) + ext());
}

}  // namespace detail

// ------------------------------------------------------------ PC data files

bool isPlainDataFileName(std::string_view name)
{
    return !name.empty() && name != "." && name.find("..") != 0 &&
           name.find_first_of(std::string_view("/\\:\0", 4)) == std::string_view::npos;
}

std::string workPath(std::string_view fileName)
{
    if (!isPlainDataFileName(fileName)) {
        logLine("data file name refused (not a plain file name): " + std::string(fileName));
        return {};
    }
    return globals().WorkDir + std::string(fileName);
}

std::int32_t ProbeDataFile(const CardData& c, std::string& name, std::int32_t& fieldCount)
{
    fieldCount = 0;
    std::string path = workPath(dataFile(name));
    if (!fileThere(path))
        path = workPath(kv::rtrimBlanks(name) + c.DataBlockSuffix + ext());
    if (!fileThere(path))
        return -1;
    name = path;
    auto f = plat::PosFile::openRead(path);
    if (!f)
        return -1;
    std::string head;
    for (std::uint64_t at = 0; at < f->length(); at += 65536) {
        auto chunk = f->readAt(at, 65536);
        if (!chunk || chunk->empty())
            break;
        head += *chunk;
        if (head.find_first_of("\r\n") != std::string::npos)
            break;
    }
    const std::string line = head.substr(0, head.find_first_of("\r\n"));
    fieldCount = commaFields(line);
    return roundToInt(double(f->length()) / double(line.size() + 2));
}

bool OpenBinaryDataFile(CardData& c, std::string_view name, std::string& path)
{
    path = workPath(dataFile(name));
    if (!fileThere(path)) {
        path = workPath(kv::rtrimBlanks(name) + c.DataBlockSuffix + ext());
        if (fileThere(path)) {
            DetectNumberedFiles(c, name);
        } else {
            if (c.FieldMapCount == 1)
                warn(4, 10);
            path.clear();
            return false;
        }
    }
    return true;
}

bool DataFilesExist(const CardData& c)
{
    bool any = false;
    for (const FieldMapRow& g : c.FieldMap) {
        const std::string name = trimBlanks(g.Name);
        if (!name.empty() && (name[0] == '^' || name[0] == '#' || name[0] == '['))
            continue;
        any = true;
        if (!fileThere(workPath(dataFile(g.Name))) && !fileThere(workPath("fl" + g.Name + c.DataBlockSuffix + ext())))
            return false;
    }
    return any;
}

std::int32_t DetectNumberedFiles(CardData& c, std::string_view name)
{
    std::string copy(name);
    std::int32_t n = 0;
    if (ProbeDataFile(c, copy, n) < 0)
        return -1;
    std::int32_t count = 0;
    const std::int32_t first = FindColumnFields(c, name, count);
    for (std::int32_t i = first + n; i < first + count; ++i)
        c.FieldTable[std::size_t(i)].GroupFileCount = 1;
    if (fileThere(workPath(dataFile(name))))
        return -1;
    std::int32_t copies = 0;
    while (copies < 99 && fileThere(numberedPath(name, copies + 1)))
        ++copies;
    if (copies >= 2)
        for (std::int32_t i = first; i < first + count; ++i)
            c.FieldTable[std::size_t(i)].GroupFileCount = copies;
    return -1;
}

std::int32_t MarkGroupFileMissing(CardData& c, std::string_view name)
{
    std::int32_t n = 0;
    for (FieldDef& f : c.FieldTable)
        if (f.ColumnName == name) {
            f.GroupFileCount = 1;
            ++n;
        }
    return n;
}

std::int32_t GetGroupFileCount(const CardData& c, std::string_view name)
{
    for (const FieldDef& f : c.FieldTable)
        if (f.ColumnName == name)
            return f.GroupFileCount;
    return 1;
}

std::int32_t CountStoredFields(const CardData& c, std::string_view name)
{
    const auto& t = c.FieldTable;
    std::size_t i = 0;
    while (i < t.size() && t[i].ColumnName != name)
        ++i;
    std::int32_t n = 0;
    for (; i < t.size() && t[i].ColumnName == name && t[i].GroupFileCount != 1; ++i)
        ++n;
    return n;
}

namespace {

// The register's default record of a Department or PLU after its code, as
// the delete lists send it: field k of the body is the group's field k + 1.
// Empty for other cards and for a group other than the card's key group.
std::vector<std::string> registerDefaultBody(const CardData& c, std::string_view name)
{
    if ((c.CurrentFileCode != "Department" && c.CurrentFileCode != "PLU") || c.FieldTable.empty() ||
        c.FieldTable[0].ColumnName != name)
        return {};
    const std::string body = GetFlDefaultRecord(c.CurrentFileCode);
    if (body.empty() || body[0] != ',')
        return {};
    std::vector<std::string> fields;
    std::size_t from = 1;
    for (std::size_t comma; (comma = body.find(',', from)) != std::string::npos; from = comma + 1)
        fields.push_back(body.substr(from, comma - from));
    fields.push_back(body.substr(from));
    return fields;
}

}  // namespace

std::int32_t BuildDefaultRow(CardData& c, std::string_view name, std::int32_t firstColumn)
{
    const std::vector<std::string> body = registerDefaultBody(c, name);
    std::int32_t written = 0;
    for (std::size_t i = 0; i < c.FieldTable.size(); ++i) {
        const FieldDef& f = c.FieldTable[i];
        if (f.ColumnName != name)
            continue;
        std::int32_t width = std::max(0, f.Width);
        std::string v;
        if (f.TypeCode == "PS") {
            v = "+" + std::string(std::size_t(std::max(0, width - 1)), '0');
        } else if (f.TypeCode == "X") {
            if (c.CurrentFileCode == "Department" || c.CurrentFileCode == "PLU")
                width = std::max(0, GetFileInfoWidth(c, std::int32_t(i)));
            v = "\"";
            for (std::int32_t k = 0; k < width; ++k)
                v += "00";
            v += "\"";
        } else {
            v.assign(std::size_t(width), '0');
            // A created record takes the register's default where the card
            // shows nothing; a value of another width is not this field's.
            const std::size_t k = std::size_t(std::max(0, f.Column - 2));
            if (f.Column >= 2 && k < body.size() && body[k].size() == v.size())
                v = body[k];
        }
        c.RecordData.set(firstColumn + f.Column, 0, v);
        ++written;
    }
    return written;
}

void ReadFirstLine(CardData& c, std::string_view bytes, double fileLength, std::int32_t row, std::int32_t& fieldCount,
                   double& recordLength)
{
    if (fileLength <= 0) {
        fieldCount = 0;
        recordLength = 0;
        return;
    }
    fieldCount = 1;
    std::int32_t col = c.RecordColumnCount + 1;
    std::string field;
    bool stored = false;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        const char ch = bytes[i];
        if (ch == ',') {
            c.RecordData.set(col++, row, field);
            field.clear();
            ++fieldCount;
        } else if (ch == '\r') {
            c.RecordData.set(col, row, field);
            stored = true;
        } else if (ch == '\n') {
            recordLength = double(i + 1);
            if (!stored)
                c.RecordData.set(col, row, field);
            return;
        } else {
            field += ch;
        }
    }
    if (!stored)
        c.RecordData.set(col, row, field);
    recordLength = fileLength + 1;
}

void SplitRecord(CardData& c, std::string_view record, std::int32_t k, std::int32_t row)
{
    const std::size_t body = record.size() >= 2 ? record.size() - 2 : 0;
    std::size_t p = 0;
    for (std::int32_t j = 1; j <= k; ++j) {
        std::string_view field;
        if (p <= body) {
            const std::size_t comma = record.find(',', p);
            if (comma == std::string_view::npos || comma >= body) {
                field = record.substr(p, body - p);
                p = body + 1;
            } else {
                field = record.substr(p, comma - p);
                p = comma + 1;
            }
        }
        c.RecordData.set(c.RecordColumnCount + j, row, field);
    }
}

}  // namespace kavora
