// A card window double for the record logic: the shipped INI set in a
// scratch installation, the card's data files in DATA\, controls made from
// the layout plan, and recorded navigation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>

#include "cards/editor.h"
#include "cards/layout.h"
#include "cards/opencard.h"
#include "core_fixture.h"
#include "fixed_metrics.h"
#include "kavora/cardlist.h"
#include "kavora/carddata.h"
#include "kavora/mssage.h"
#include "kavora/reset.h"
#include "kavora/startup.h"
#include "plat/fs.h"

// Keeps a control's state in plain fields that tests read and set directly. Setters raise no
// event, so a test that changes a control must call the editor's handler itself.
struct FakeControl : cards::EditorControl {
    std::string array;
    std::int32_t el = -1;
    std::string tagText, value;
    std::int32_t comboStyle = -1;  // -1: not a combo
    std::vector<std::string> items;
    std::int32_t index = -1;
    std::int32_t maxLength = 0;
    bool textBox = false;

    std::string name() const override { return array; }
    std::int32_t element() const override { return el; }
    std::string tag() const override { return tagText; }
    std::string text() const override { return value; }
    void setText(std::string_view t) override { value = std::string(t); }
    bool isCombo() const override { return comboStyle >= 0; }
    std::int32_t style() const override { return comboStyle; }
    void clearList() override
    {
        items.clear();
        index = -1;
        value.clear();
    }
    // A position below 0 or past the end appends, so callers can pass -1 for "at the end". index
    // is not adjusted when items move.
    void addItem(std::string_view t, std::int32_t at) override
    {
        if (at < 0 || at > static_cast<std::int32_t>(items.size()))
            items.emplace_back(t);
        else
            items.insert(items.begin() + at, std::string(t));
    }
    void removeItem(std::int32_t i) override { items.erase(items.begin() + i); }
    std::int32_t listCount() const override { return static_cast<std::int32_t>(items.size()); }
    std::string itemText(std::int32_t i) const override { return items.at(static_cast<std::size_t>(i)); }
    std::int32_t listIndex() const override { return index; }
    // An index outside the list becomes -1. With style 2 the text then empties, as such a list
    // shows only its items; other styles keep typed text, so a "7" that matches no item survives.
    void setListIndex(std::int32_t i) override
    {
        index = i >= 0 && i < listCount() ? i : -1;
        if (comboStyle == 2 || index >= 0)
            value = index >= 0 ? items[static_cast<std::size_t>(index)] : std::string();
    }
    bool isTextBox() const override { return textBox; }
    void setMaxLength(std::int32_t n) override { maxLength = n; }
};

// Logs each call before answering, so refused calls appear too. The two failures differ in form:
// insertRecord returns 210 where success is 0, while deleteRecord returns false.
struct FakeRewriter : cards::RecordRewriter {
    bool result = true;
    std::vector<std::string> calls;
    std::int32_t insertRecord(double p, std::int32_t count, std::int32_t) override
    {
        calls.push_back("insert " + std::to_string(static_cast<int>(p)) + " of " + std::to_string(count));
        return result ? 0 : 210;
    }
    bool deleteRecord(double p, std::int32_t count) override
    {
        calls.push_back("delete " + std::to_string(static_cast<int>(p)) + " of " + std::to_string(count));
        return result;
    }
};

class FakeWindow : public cards::EditorWindow {
public:
    // Owned through pointers so that a control keeps its address when the vector grows; find and
    // byTag hand out raw pointers.
    std::vector<std::unique_ptr<FakeControl>> controls;
    // Cells by grid element, then row and column; row 0 holds the headers that reopen() writes.
    std::map<std::int32_t, std::vector<std::vector<std::string>>> grids;
    bool create = false;
    std::vector<std::string> opened;  // "card@record"
    std::string name;

    std::int32_t controlCount() const override { return static_cast<std::int32_t>(controls.size()); }
    cards::EditorControl* control(std::int32_t i) override { return controls.at(static_cast<std::size_t>(i)).get(); }
    cards::EditorControl* find(std::string_view array, std::int32_t element) override
    {
        for (auto& c : controls)
            if (c->array == array && c->el == element)
                return c.get();
        return nullptr;
    }
    FakeControl* byTag(std::string_view tag)
    {
        for (auto& c : controls)
            if (c->tagText == tag)
                return c.get();
        return nullptr;
    }
    std::string cardName() const override { return name; }
    std::int32_t gridCols(std::int32_t el) override
    {
        auto& g = grids[el];
        return g.empty() ? 0 : static_cast<std::int32_t>(g[0].size());
    }
    // at() throws std::out_of_range for a cell outside the grid, so a wrong read fails the test;
    // setGridCellText ignores writes past the end.
    std::string gridText(std::int32_t el, std::int32_t row, std::int32_t col) override
    {
        return grids[el].at(static_cast<std::size_t>(row)).at(static_cast<std::size_t>(col));
    }
    void setGridCellText(std::int32_t el, std::int32_t row, std::int32_t col, std::string_view text) override
    {
        auto& g = grids[el];
        // The row test comes first: on an empty grid it fails before g[0] is touched.
        if (row < static_cast<std::int32_t>(g.size()) && col < static_cast<std::int32_t>(g[0].size()))
            g[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = std::string(text);
    }
    void syncGridRow(std::int32_t) override {}
    bool createEnabled() const override { return create; }
    void enableStackAdd() override {}
    void setBusy(bool) override {}
    void openCardAtRecord(std::string_view card, std::int32_t record) override
    {
        opened.push_back(std::string(card) + "@" + std::to_string(record));
    }
    void openGridRow(std::int32_t el) override { opened.push_back("row of grid " + std::to_string(el)); }
};

// The shipped INI set at ProgramDir, the data files under DATA\.
class EditorFixture : public CoreFixture {
protected:
    EditorFixture()
    {
        namespace fs = std::filesystem;
        // KV_SOURCE_DIR has to be set: std::string cannot be built from the null that getenv
        // returns otherwise.
        const std::string data = std::string(std::getenv("KV_SOURCE_DIR")) + "/data/";
        for (const auto& e : fs::directory_iterator(data))
            if (e.path().extension() == ".ini" || e.path().extension() == ".INI")
                fs::copy_file(e.path(), env.path() + "/" + e.path().filename().string(),
                              fs::copy_options::overwrite_existing);
        fs::create_directories(env.path() + "/DATA");
        kavora::globals().WorkDir = kavora::globals().ProgramDir + "DATA\\";
        kavora::deriveFolderPaths();
        kavora::cardData().CharHeight = 345;
        kavora::cardData().CharWidth = 140;
        plat::ini::clearCache();
        // services() now points at a member of this fixture, so the pointer is valid only during
        // the fixture's life.
        kavora::services().recordRewriter = &rewriter;
    }
    // Runs before the members are destroyed, so rewriter, window and editor still exist while the
    // process state is reset.
    ~EditorFixture() override { kavora::resetProcessState(); }

    // As the home card's Go leaves it, then the window's open and build.
    bool open(const std::string& card, std::int32_t record = 1)
    {
        // StartForm is the only history entry, so a card that goes back opens it.
        kavora::ClearCardHistory();
        kavora::PushCardHistory("StartForm");
        kavora::globals().CurrentCardName = "StartForm";
        kavora::SetCurrentCard(card);
        kavora::cardData().CurrentRecordIndex = record;
        return reopen();
    }
    // Loads the current card's data, plans its layout and makes one FakeControl for each planned
    // control, then lets the editor fill them. Window and editor are new each time, so references
    // to earlier controls are dead afterwards.
    bool reopen()
    {
        window = std::make_unique<FakeWindow>();
        window->name = kavora::globals().CurrentCardName;
        editor = std::make_unique<cards::CardEditor>(*window, kavora::cardData());
        auto r = cards::OpenCardData(kavora::cardData(), false);
        if (r.outcome != cards::OpenCardResult::Loaded)
            return false;
        auto& c = kavora::cardData();
        cards::CardLayoutInput in;
        in.recordCount = kavora::GetRecordCount(kavora::cardData());
        in.fileCode = c.CurrentFileCode;
        in.controlFieldAvailable = [](std::string_view) { return true; };
        in.gridDefinition = [](std::int32_t, std::int32_t) { return std::string("NULL"); };
        plan = cards::BuildCardLayoutPlan(kavora::cardData(), c.DisplayItems, c.LayoutMax1, c.LayoutMax2, in, metrics);
        for (const auto& p : plan.controls) {
            auto f = std::make_unique<FakeControl>();
            f->array = p.array;
            f->el = p.element;
            f->tagText = p.tag;
            f->value = p.text;
            // Combo arrays get style 2 or 0; other controls keep -1, for which isCombo() is false.
            if (p.array == "DLCombo")
                f->comboStyle = 2;
            if (p.array == "DDCombo" || p.array == "SCombo")
                f->comboStyle = 0;
            f->textBox = p.array == "Text1" || p.array == "Text2" || p.array == "Text3";
            if (p.array == "Grid1") {
                // Sized before the headers go in, since row 0 is indexed without a check; the plan
                // must give at least one row and as many columns as headers.
                window->grids[p.element].assign(static_cast<std::size_t>(p.gridRows),
                                                std::vector<std::string>(static_cast<std::size_t>(p.gridCols)));
                for (std::size_t h = 0; h < p.headers.size(); ++h)
                    window->grids[p.element][0][h] = p.headers[h];
            }
            window->controls.push_back(std::move(f));
        }
        editor->CodePageRow = plan.codePageRow;
        if (c.RecordsLoaded != 1)
            editor->ShowRecordData();
        // Set only after the controls are filled; a load that failed returns earlier and leaves it
        // alone.
        kavora::appState().CardReady = 1;
        return true;
    }
    std::string file(const std::string& rel)
    {
        auto b = plat::readFile(kavora::globals().ProgramDir + rel);
        // A missing file yields a text that no expected content equals, so a comparison fails with
        // a readable message.
        return b ? *b : std::string("<missing>");
    }
    void put(const std::string& rel, const std::string& bytes) { env.write(rel, bytes); }
    // A missing tag is recorded as a failure, and the static control lets the test go on instead
    // of dereferencing null. That control is shared by later calls and keeps what was written to
    // it.
    FakeControl& tagged(std::string_view tag)
    {
        FakeControl* c = window->byTag(tag);
        EXPECT_TRUE(c) << tag;
        static FakeControl none;
        return c ? *c : none;
    }

    kvtest::FixedLayoutMetrics metrics;
    FakeRewriter rewriter;
    std::unique_ptr<FakeWindow> window;
    // Declared after window, so it is destroyed first; it was constructed from *window.
    std::unique_ptr<cards::CardEditor> editor;
    cards::CardLayoutPlan plan;
};
