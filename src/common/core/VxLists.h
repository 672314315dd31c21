#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <initializer_list>

// Delimited records: fields separated by one delimiter, no quoting; field 0 comes before the
// first delimiter.

// Field Index; empty when Text is empty, Index is negative or the field does not exist.
[[nodiscard]] QString GetDelimField(const QString &Text, int Index, QChar Delim);
// Replaces field Index (field 0 for a negative Index, the last field when there are fewer
// fields) by Value, in Text and as the result; never adds fields. An empty Text becomes Value.
QString SetDelimField(const QString &Value, QString &Text, int Index, QChar Delim);
// The value part of a pair such as "width=visible".
QString SetDelimValue(const QString &Value, QString &Text, QChar Delim);
// Fills List with every field of Text ("a;b;" gives "a", "b" and ""); none for an empty Text.
int SplitStr(const QString &Text, QStringList *List, QChar Delim);
// The fields of the trimmed Text as integers, Default for a field that is no integer.
[[nodiscard]] QList<int> StrToIntArray(const QString &Text, int Default, QChar Delim);

// A list of 32-bit integers. An index outside the list (for First and Last, an empty list)
// raises std::out_of_range, as the class library's lists raise their list error.
class TIntList final
{
public:
    TIntList() = default;
    TIntList(std::initializer_list<int> Items)
        : m_items(Items)
    { }

    int Add(int Item);
    void Insert(int Index, int Item);
    void Delete(int Index);
    // Removes the first occurrence; returns Item, or 0 when it is absent.
    int Extract(int Item);
    // Removes the first occurrence; returns its index, or -1 when it is absent.
    int Remove(int Item);
    [[nodiscard]] int IndexOf(int Item) const;
    [[nodiscard]] int First() const { return (*this)[0]; }
    [[nodiscard]] int Last() const { return (*this)[Count() - 1]; }
    [[nodiscard]] int Count() const { return static_cast<int>(m_items.size()); }
    [[nodiscard]] int operator[](int Index) const;
    void Clear() { m_items.clear(); }
    void Sort();
    [[nodiscard]] const QList<int> &Items() const { return m_items; }

private:
    // Raises std::out_of_range unless 0 <= Index < Limit.
    static void CheckIndex(int Index, int Limit);

    QList<int> m_items;
};

// Whether Control is one of Items (compared by reference).
[[nodiscard]] bool ControlInList(const QObject *Control,
                                 std::initializer_list<const QObject *> Items);
