// The register's memory: one folder of plain files (see the tool's usage).
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace ecrsim {

class Memory {
public:
    explicit Memory(std::string dir) : dir_(std::move(dir)) {}
    const std::string& dir() const { return dir_; }

    // Names compare without case; a new file gets the name as given.
    std::string pathOf(const std::string& name) const;
    std::optional<std::string> read(const std::string& name) const;
    // Non-empty lines without their line ends.
    std::vector<std::string> lines(const std::string& name) const;
    // Replaces the file through a temporary copy renamed into place.
    bool write(const std::string& name, const std::string& content) const;
    bool writeLines(const std::string& name, const std::vector<std::string>& lines) const;

    static std::string idName(int id);                           // "01", "D0"
    static std::string genName(const std::string& id, int gen);  // ID.dat, ID.002 ...

    // 11.fds with one generation of n records and 11.dat with PLU n records.
    bool seedPlu(int n) const;

private:
    std::string dir_;
};

// A PLU record in register form: code (6 decimal digits), default body, text.
std::string pluRecord(int code, const std::string& text);

}  // namespace ecrsim
