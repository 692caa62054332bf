// The words of a PDF file with their boxes, as pdftotext -bbox-layout reads
// them: (word, xMin, yMin, xMax, yMax) in points from the page's top left
// corner, with the page number (from 1).
#pragma once

#include <string>
#include <vector>

namespace kvtest {

struct PdfWord {
    std::string word;  // UTF-8
    double xMin = 0, yMin = 0;
    double xMax = 0, yMax = 0;
    int page = 0;
};

// Empty when the file cannot be read (a test then fails on its words).
std::vector<PdfWord> pdfWords(const std::string& pdfPath);

}  // namespace kvtest
