/*
 * Reads and rewrites single fields of delimiter-separated text, splits text into string or int
 * lists, and keeps a bounds-checked list of ints. The list raises std::out_of_range on a bad
 * index.
 */
#include "VxLists.h"

#include "VxNumbers.h"
#include "VxText.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace {

// Start of field Index, or -1 when Text has fewer than Index delimiters.
qsizetype FieldStart(const QString &Text, int Index, QChar Delim)
{
    // Skips Index delimiters: in "a,b,c" field 2 starts at 4.
    qsizetype start = 0;
    for (int i = 0; i < Index; ++i) {
        const qsizetype d = Text.indexOf(Delim, start);
        if (d < 0)
            return -1;
        start = d + 1;
    }
    return start;
}

} // namespace

QString GetDelimField(const QString &Text, int Index, QChar Delim)
{
    if (Text.isEmpty() || Index < 0)
        return {};
    const qsizetype start = FieldStart(Text, Index, Delim);
    if (start < 0)
        return {};
    const qsizetype end = Text.indexOf(Delim, start);
    // The last field runs to the end: "a,b" gives "b" for index 1 and empty for index 2.
    return Text.mid(start, end < 0 ? -1 : end - start);
}

QString SetDelimField(const QString &Value, QString &Text, int Index, QChar Delim)
{
    // Empty Text simply becomes Value, whatever Index is.
    if (Text.isEmpty()) {
        Text = Value;
        return Text;
    }
    // A negative Index means field 0. When Text has too few fields, the last field is overwritten.
    // For example, "a,b" with index 5 and "x": the last delimiter is at 1, so start is 2, and the
    // result is "a,x".
    qsizetype start = FieldStart(Text, qMax(Index, 0), Delim);
    if (start < 0)
        start = Text.lastIndexOf(Delim) + 1;
    const qsizetype end = Text.indexOf(Delim, start);
    Text.replace(start, (end < 0 ? Text.size() : end) - start, Value);
    return Text;
}

QString SetDelimValue(const QString &Value, QString &Text, QChar Delim)
{
    // Field 1 is what follows the first delimiter: "key=old" with '=' becomes "key=new".
    return SetDelimField(Value, Text, 1, Delim);
}

int SplitStr(const QString &Text, QStringList *List, QChar Delim)
{
    if (!List)
        return 0;
    List->clear();
    // Empty text yields no items, where split would give one empty string.
    if (Text.isEmpty())
        return 0;
    *List = Text.split(Delim);
    return static_cast<int>(List->size());
}

QList<int> StrToIntArray(const QString &Text, int Default, QChar Delim)
{
    const QString trimmed = TrimBlanks(Text);
    QList<int> values;
    if (trimmed.isEmpty())
        return values;
    const QStringList fields = trimmed.split(Delim);
    values.reserve(fields.size());
    // Fields StrToIntDef cannot read become Default in place, keeping positions: "1,x,3" with
    // Default 0 gives 1, 0, 3.
    for (const QString &field : fields)
        values.append(StrToIntDef(field, Default));
    return values;
}

int TIntList::Add(int Item)
{
    m_items.append(Item);
    return Count() - 1;
}

void TIntList::Insert(int Index, int Item)
{
    // The limit is Count + 1, so Index == Count appends.
    CheckIndex(Index, Count() + 1);
    m_items.insert(Index, Item);
}

void TIntList::Delete(int Index)
{
    CheckIndex(Index, Count());
    m_items.removeAt(Index);
}

int TIntList::operator[](int Index) const
{
    CheckIndex(Index, Count());
    return m_items.at(Index);
}

void TIntList::CheckIndex(int Index, int Limit)
{
    if (Index < 0 || Index >= Limit)
        throw std::out_of_range("List index out of bounds (" + std::to_string(Index) + ")");
}

int TIntList::Extract(int Item)
{
    // An absent item also gives 0, so extracting 0 cannot be told from a miss.
    return Remove(Item) < 0 ? 0 : Item;
}

int TIntList::Remove(int Item)
{
    // Only the first occurrence of a duplicated item is removed.
    const int index = IndexOf(Item);
    if (index >= 0)
        m_items.removeAt(index);
    return index;
}

int TIntList::IndexOf(int Item) const
{
    return static_cast<int>(m_items.indexOf(Item));
}

void TIntList::Sort()
{
    std::sort(m_items.begin(), m_items.end());
}

bool ControlInList(const QObject *Control, std::initializer_list<const QObject *> Items)
{
    return std::find(Items.begin(), Items.end(), Control) != Items.end();
}
