// SPDX-License-Identifier: GPL-3.0-or-later
#include "database/diag_database.h"
#include "database/diag_decoder.h"

#include <gtest/gtest.h>

namespace tolvar {
namespace {

// The fixture has a table name with a space, a NULL text, a tag with a doubled quote and a NULL
// IDTag. Its model years are out of order for sorting.
const char* const kFixture = R"sql(
CREATE TABLE "English US" (Tag TEXT, Text TEXT);
INSERT INTO "English US" VALUES ('Ok', 'OK'), ('Empty', NULL), ('Quote''s', 'it''s');
CREATE TABLE SystemID (SystemID INTEGER, IDTag TEXT, Access INTEGER);
INSERT INTO SystemID VALUES (3, 'ME744-11', 1), (1, 'MA1.7', 0), (2, 'EC8-2011', 1), (4, NULL, 2);
CREATE TABLE VehTree (VehicleID INTEGER, ModelYear INTEGER);
INSERT INTO VehTree VALUES (1, 2004), (2, 2009), (3, 2006);
)sql";

class Database : public ::testing::Test {
protected:
    void SetUp() override {
        // The image goes through Encode before Load, so every test here reads the scrambled form.
        DiagLoader::Load(DiagLoader::Encode(DiagLoader::BuildImage({kFixture})), db);
    }
    DiagDatabase db;
};

TEST_F(Database, QueriesWithEveryFilterForm) {
    struct Case {
        const char* table;
        const char* filter;
        std::size_t rows;
    };
    // Spaces around "=" are optional, a quoted '3' still matches the integer column, and a doubled
    // quote inside a value stands for one quote.
    const Case cases[] = {
        {"SystemID", "", 4},
        {"SystemID", "IDTag = 'MA1.7'", 1},
        {"SystemID", "IDTag='ME744-11'", 1},
        {"SystemID", "SystemID=2", 1},
        {"SystemID", "SystemID = '3'", 1},
        {"SystemID", "Access = 1", 2},
        {"English US", "Tag = 'Quote''s'", 1},
        // Text that would change an SQL statement is only ever a value.
        {"SystemID", "IDTag = x; DROP TABLE SystemID", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(db.Query(c.table, c.filter).RecordCount(), c.rows) << c.filter;
    // A query without a filter returns the same rows as an empty filter.
    EXPECT_EQ(db.Query("SystemID").RecordCount(), 4u);
}

TEST_F(Database, UnknownTablesColumnsAndFiltersAreErrors) {
    EXPECT_THROW(db.Query("Nope"), DiagError);
    // A quote in the table name does not reach SQL; the name is simply unknown.
    EXPECT_THROW(db.Query("SystemID\" --"), DiagError);
    EXPECT_THROW(db.Query("SystemID", "Nope = 1"), DiagError);
    // Only "column = value" is a filter, so a bare column or an added OR clause is refused.
    EXPECT_THROW(db.Query("SystemID", "IDTag"), DiagError);
    EXPECT_THROW(db.Query("SystemID", "IDTag = 'open"), DiagError);
    EXPECT_THROW(db.Query("SystemID", "IDTag = 'x' OR 1=1"), DiagError);
    // The table is whole after every refused query, including the DROP attempt above.
    EXPECT_EQ(db.Query("SystemID").RecordCount(), 4u);
}

TEST_F(Database, RecordsetMovesSortsFindsAndFilters) {
    DiagRecordset rs = db.Query("SystemID");
    // Rows come in insertion order, so ME744-11 is first.
    EXPECT_EQ(FieldText(rs.Field("IDTag")), "ME744-11");
    rs.MoveNext();
    EXPECT_EQ(FieldNumber(rs.Field("SystemID")), 1);
    rs.MoveNext();
    rs.MoveNext();
    // The fourth row's IDTag is NULL and so reads as an empty field.
    EXPECT_FALSE(rs.Field("IDTag")) << "a null field has no value";
    rs.MoveNext();
    EXPECT_TRUE(rs.Eof());
    // At Eof, Field throws instead of reading past the last row.
    EXPECT_THROW(rs.Field("IDTag"), DiagError);
    rs.MoveFirst();
    EXPECT_FALSE(rs.Eof());
    EXPECT_THROW(rs.Field("Nope"), DiagError);

    // Find starts at the current row, so it matches row one itself. MoveNext is needed before the
    // next Find can reach a later match.
    rs.Find("Access = 1", 1);
    EXPECT_EQ(FieldText(rs.Field("IDTag")), "ME744-11");
    rs.MoveNext();
    rs.Find("Access = 1", 1);
    EXPECT_EQ(FieldText(rs.Field("IDTag")), "EC8-2011");
    rs.MoveNext();
    rs.Find("Access = 1", 1);
    EXPECT_TRUE(rs.Eof());

    DiagRecordset years = db.Query("VehTree");
    years.Sort("ModelYear DESC");
    EXPECT_EQ(FieldNumber(years.Field("ModelYear")), 2009);
    years.Sort("ModelYear ASC");
    EXPECT_EQ(FieldNumber(years.Field("ModelYear")), 2004);

    // The filter is applied while rs is at Eof, and it leaves the recordset on its first matching
    // row.
    rs.Filter("Access = 1");
    EXPECT_EQ(rs.RecordCount(), 2u);
    EXPECT_EQ(FieldText(rs.Field("IDTag")), "ME744-11");
}

TEST(DiagDecoderTest, RoundTripsAndDependsOnTheKeysAndTheBlock) {
    // i * 7 wrapped to a char gives a varying pattern over 3000 bytes, which spans several
    // 1024-byte blocks.
    std::string data(3000, '\0');
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<char>(i * 7);
    const std::string scrambled = DiagDecoder::EncodeBytes(data, 11, 22);
    EXPECT_NE(scrambled, data);
    EXPECT_EQ(DiagDecoder::DecodeBytes(scrambled, 11, 22), data);
    // A second key one off from the right one must fail to restore the data.
    EXPECT_NE(DiagDecoder::DecodeBytes(scrambled, 11, 23), data);
    // Equal blocks scramble differently, and each block decodes on its own.
    const std::string zeros(2048, '\0');
    const std::string twoBlocks = DiagDecoder::EncodeBytes(zeros, 1, 2);
    // Two equal zero blocks scramble differently, so a block's position enters its scrambling.
    EXPECT_NE(twoBlocks.substr(0, 1024), twoBlocks.substr(1024));
    // Decode of the first block alone gives back its zeros, without the second block.
    EXPECT_EQ(DiagDecoder::Decode(twoBlocks.substr(0, 1024), 1, 2), zeros.substr(0, 1024));
}

TEST(DiagLoaderTest, RefusesForeignAndDamagedFiles) {
    const std::string good = DiagLoader::Encode(DiagLoader::BuildImage({kFixture}));
    DiagDatabase db;
    EXPECT_THROW(DiagLoader::Load("PK\x03\x04 a zip archive, not a database", db), DiagError);
    // A truncated encoded file is refused.
    EXPECT_THROW(DiagLoader::Load(good.substr(0, 200), db), DiagError);
    std::string damaged = good;
    // The second page (a table's rows) loses its header and cell pointers.
    for (std::size_t i = 8 + 4096; i < 8 + 4096 + 64 && i < damaged.size(); ++i)
        damaged[i] = static_cast<char>(damaged[i] ^ 0x5A);
    EXPECT_THROW(DiagLoader::Load(damaged, db), DiagError);
    // A refused load leaves the database closed, and a good load into the same object opens it.
    EXPECT_FALSE(db.IsOpen());
    DiagLoader::Load(good, db);
    EXPECT_TRUE(db.IsOpen());
}

// Numbers of a damaged file that no 32-bit field holds read as 0, never as an undefined cast.
TEST(DiagValueTest, ThirtyTwoBitFieldsRefuseWhatTheyCannotHold) {
    // Doubles are truncated (42.7 gives 42). 3e9 and -9.2e18 lie outside int32 and read 0, while
    // INT32_MIN itself is kept. Text is parsed, so "x" reads 0, and a null field reads 0.
    const std::vector<std::pair<DiagField, int32_t>> cases = {
        {DiagValue{int64_t{42}}, 42},
        {DiagValue{42.7}, 42},
        {DiagValue{3e9}, 0},
        {DiagValue{-9.2e18}, 0},
        {DiagValue{int64_t{-2147483648}}, -2147483648},
        {DiagValue{std::string("12")}, 12},
        {DiagValue{std::string("x")}, 0},
        {std::nullopt, 0},
    };
    for (const auto& [field, expected] : cases)
        EXPECT_EQ(FieldInt32(field), expected) << FieldText(field);
}

} // namespace
} // namespace tolvar
