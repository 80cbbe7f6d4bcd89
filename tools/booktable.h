#pragma once

// The canonical book table shared by every edition database.
//
// `conical` is the book's number in every edition: 1-39 the Old Testament in the order
// of the Protestant canon, 40-66 the New Testament, and from 67 the deuterocanonical and
// other books in one fixed list. Numbers are never reused or reordered: an edition built
// today and one built years later must agree, because the reader merges editions by these
// numbers and orders books by them. New books are only ever appended at the end.
//
// `osis` is the OSIS book id, the name SWORD modules use, so a module's books are matched
// by it. `long_name` is the English name the reader shows when an edition carries no
// name of its own for the book; `testament` is "OT", "NT" or "DC".
//
// docs/edition-format.md prints this table for outside authors; keep the two in step.

#include <array>
#include <string_view>

namespace book_table {

struct BookInfo {
    int conical;
    std::string_view osis;
    std::string_view long_name;
    std::string_view testament;
};

inline constexpr std::array<BookInfo, 90> BOOKS = {{
    {1, "Gen", "Genesis", "OT"},
    {2, "Exod", "Exodus", "OT"},
    {3, "Lev", "Leviticus", "OT"},
    {4, "Num", "Numbers", "OT"},
    {5, "Deut", "Deuteronomy", "OT"},
    {6, "Josh", "Joshua", "OT"},
    {7, "Judg", "Judges", "OT"},
    {8, "Ruth", "Ruth", "OT"},
    {9, "1Sam", "1 Samuel", "OT"},
    {10, "2Sam", "2 Samuel", "OT"},
    {11, "1Kgs", "1 Kings", "OT"},
    {12, "2Kgs", "2 Kings", "OT"},
    {13, "1Chr", "1 Chronicles", "OT"},
    {14, "2Chr", "2 Chronicles", "OT"},
    {15, "Ezra", "Ezra", "OT"},
    {16, "Neh", "Nehemiah", "OT"},
    {17, "Esth", "Esther", "OT"},
    {18, "Job", "Job", "OT"},
    {19, "Ps", "Psalms", "OT"},
    {20, "Prov", "Proverbs", "OT"},
    {21, "Eccl", "Ecclesiastes", "OT"},
    {22, "Song", "Song of Solomon", "OT"},
    {23, "Isa", "Isaiah", "OT"},
    {24, "Jer", "Jeremiah", "OT"},
    {25, "Lam", "Lamentations", "OT"},
    {26, "Ezek", "Ezekiel", "OT"},
    {27, "Dan", "Daniel", "OT"},
    {28, "Hos", "Hosea", "OT"},
    {29, "Joel", "Joel", "OT"},
    {30, "Amos", "Amos", "OT"},
    {31, "Obad", "Obadiah", "OT"},
    {32, "Jonah", "Jonah", "OT"},
    {33, "Mic", "Micah", "OT"},
    {34, "Nah", "Nahum", "OT"},
    {35, "Hab", "Habakkuk", "OT"},
    {36, "Zeph", "Zephaniah", "OT"},
    {37, "Hag", "Haggai", "OT"},
    {38, "Zech", "Zechariah", "OT"},
    {39, "Mal", "Malachi", "OT"},
    {40, "Matt", "Matthew", "NT"},
    {41, "Mark", "Mark", "NT"},
    {42, "Luke", "Luke", "NT"},
    {43, "John", "John", "NT"},
    {44, "Acts", "Acts", "NT"},
    {45, "Rom", "Romans", "NT"},
    {46, "1Cor", "1 Corinthians", "NT"},
    {47, "2Cor", "2 Corinthians", "NT"},
    {48, "Gal", "Galatians", "NT"},
    {49, "Eph", "Ephesians", "NT"},
    {50, "Phil", "Philippians", "NT"},
    {51, "Col", "Colossians", "NT"},
    {52, "1Thess", "1 Thessalonians", "NT"},
    {53, "2Thess", "2 Thessalonians", "NT"},
    {54, "1Tim", "1 Timothy", "NT"},
    {55, "2Tim", "2 Timothy", "NT"},
    {56, "Titus", "Titus", "NT"},
    {57, "Phlm", "Philemon", "NT"},
    {58, "Heb", "Hebrews", "NT"},
    {59, "Jas", "James", "NT"},
    {60, "1Pet", "1 Peter", "NT"},
    {61, "2Pet", "2 Peter", "NT"},
    {62, "1John", "1 John", "NT"},
    {63, "2John", "2 John", "NT"},
    {64, "3John", "3 John", "NT"},
    {65, "Jude", "Jude", "NT"},
    {66, "Rev", "Revelation", "NT"},
    // Deuterocanonical and other books, in a fixed order of our own.
    {67, "Tob", "Tobit", "DC"},
    {68, "Jdt", "Judith", "DC"},
    {69, "AddEsth", "Additions to Esther", "DC"},
    {70, "Wis", "Wisdom of Solomon", "DC"},
    {71, "Sir", "Sirach", "DC"},
    {72, "Bar", "Baruch", "DC"},
    {73, "EpJer", "Letter of Jeremiah", "DC"},
    {74, "PrAzar", "Prayer of Azariah", "DC"},
    {75, "Sus", "Susanna", "DC"},
    {76, "Bel", "Bel and the Dragon", "DC"},
    {77, "1Macc", "1 Maccabees", "DC"},
    {78, "2Macc", "2 Maccabees", "DC"},
    {79, "3Macc", "3 Maccabees", "DC"},
    {80, "4Macc", "4 Maccabees", "DC"},
    {81, "1Esd", "1 Esdras", "DC"},
    {82, "2Esd", "2 Esdras", "DC"},
    {83, "PrMan", "Prayer of Manasseh", "DC"},
    {84, "AddPs", "Psalm 151", "DC"},
    {85, "EsthGr", "Esther (Greek)", "DC"},
    {86, "AddDan", "Additions to Daniel", "DC"},
    {87, "PssSol", "Psalms of Solomon", "DC"},
    {88, "Odes", "Odes", "DC"},
    {89, "EpLao", "Laodiceans", "DC"},
    {90, "1En", "1 Enoch", "DC"},
}};

// The row for an OSIS book id, or nullptr when the table has none.
inline constexpr const BookInfo* find_osis(std::string_view osis) {
    for (const auto& b : BOOKS) {
        if (b.osis == osis) {
            return &b;
        }
    }
    return nullptr;
}

}  // namespace book_table
