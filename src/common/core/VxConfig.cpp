/*
 * Gives the ini store typed access by converting values to and from text, and wraps the options
 * dialog's values in accessors that never raise. Floats use the user's locale with group
 * separators turned off. Strings that start or end with a blank are stored in quotes. Each option
 * accessor runs through Guarded. Guarded turns a missing store or an exception into a logged line
 * and the caller's Default.
 */
#include "VxConfig.h"

#include "VxApp.h"
#include "VxLog.h"

#include <QLocale>

#include <stdexcept>

using namespace Qt::StringLiterals;

namespace {

const QString OptionsSection = u"frmOptions"_s;

// The user's locale without group separators, so "1,125" written under one locale can never
// read back as 1125 under another.
QLocale ConfigLocale()
{
    QLocale locale;
    // RejectGroupSeparator makes text such as "1,125" fail to parse where a comma groups digits,
    // so the getter falls back to Default rather than reading 1125.
    locale.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    return locale;
}

// Runs Body; on any failure logs the accessor's line and returns Default.
template<typename R, typename F>
R Guarded(const QString &Fmt, const QString &Name, R Default, F Body)
{
    try {
        // Before InitCommonLibrary or after FinalizeCommonLibrary the store is null; this turns
        // that into the same logged failure as a throwing accessor.
        if (!AppConfig)
            throw std::runtime_error("no configuration store");
        return Body();
    } catch (...) {
        LogExceptionFmt(Fmt, Name);
    }
    return Default;
}

} // namespace

QString FloatToConfigText(double Value)
{
    // Fifteen significant digits in 'g' form: 0.1 is written as "0.1" and 1/3 as
    // "0.333333333333333". A value read back can differ from the original double in its last bits.
    return ConfigLocale().toString(Value, 'g', 15);
}

bool TryConfigTextToFloat(const QString &Text, double &Value)
{
    bool ok = false;
    const double v = ConfigLocale().toDouble(Text, &ok);
    if (ok)
        Value = v;
    return ok;
}

QString QuoteConfigStr(const QString &Value)
{
    // Only values of two or more characters with a blank at either end get quotes: " a" is stored
    // as "\" a\"", while a single " " stays bare.
    if (Value.size() < 2 || (Value.front() != u' ' && Value.back() != u' '))
        return Value;
    return u'"' + Value + u'"';
}

QString UnquoteConfigStr(const QString &Value)
{
    // Exactly one pair of enclosing quotes is removed, so a stored "\"\"" reads back as an empty
    // string.
    if (Value.size() > 1 && Value.front() == u'"' && Value.back() == u'"')
        return Value.mid(1, Value.size() - 2);
    return Value;
}

TVxConfig::TVxConfig(const QString &FileName)
    : TVxMemIniFile(FileName)
{ }

bool TVxConfig::GetBool(const QString &Name, bool Default, const QString &Section) const
{
    if (ValueIsEmpty(Section, Name))
        return Default;
    int value = 0;
    // Any nonzero integer reads as true ("2" gives true); text that is not an integer, such as
    // "true", gives Default.
    if (!TryStrToInt(ReadString(Section, Name, QString()), value))
        return Default;
    return value != 0;
}

int TVxConfig::GetInt(const QString &Name, int Default, const QString &Section) const
{
    if (ValueIsEmpty(Section, Name))
        return Default;
    int value = Default;
    return TryStrToInt(ReadString(Section, Name, QString()), value) ? value : Default;
}

double TVxConfig::GetFloat(const QString &Name, double Default, const QString &Section) const
{
    if (ValueIsEmpty(Section, Name))
        return Default;
    double value = Default;
    return TryConfigTextToFloat(ReadString(Section, Name, QString()), value) ? value : Default;
}

QString TVxConfig::GetStr(const QString &Name, const QString &Default, const QString &Section) const
{
    if (ValueIsEmpty(Section, Name))
        return Default;
    return UnquoteConfigStr(ReadString(Section, Name, QString()));
}

void TVxConfig::SetBool(const QString &Name, bool Value, const QString &Section)
{
    WriteString(Section, Name, Value ? u"1"_s : u"0"_s);
}

void TVxConfig::SetInt(const QString &Name, int Value, const QString &Section)
{
    WriteString(Section, Name, QString::number(Value));
}

void TVxConfig::SetFloat(const QString &Name, double Value, const QString &Section)
{
    WriteString(Section, Name, FloatToConfigText(Value));
}

void TVxConfig::SetStr(const QString &Name, const QString &Value, const QString &Section)
{
    WriteString(Section, Name, QuoteConfigStr(Value));
}

bool GetOptChk(const QString &Name, bool Default)
{
    // Each option's key is Name plus a suffix naming the control's property (".Checked", ".Text",
    // ".ItemIndex") in section frmOptions.
    return Guarded(u"GetOptChk(%s)"_s, Name, Default, [&] {
        return AppConfig->GetBool(Name + u".Checked"_s, Default, OptionsSection);
    });
}

void SetOptChk(const QString &Name, bool Value)
{
    // Setters pass 0 as the default and return 0 from the body only to give Guarded an int result;
    // a failure is just logged.
    Guarded(u"SetOptChk(%s)"_s, Name, 0, [&] {
        AppConfig->SetBool(Name + u".Checked"_s, Value, OptionsSection);
        return 0;
    });
}

void DefaultOptStr(const QString &Name, const QString &Value)
{
    Guarded(u"DefaultOptStr(%s)"_s, Name, 0, [&] {
        // Quoted the same way as SetStr, so GetOptStr unquotes a default exactly like a value the
        // user saved.
        AppConfig->WriteDefault(OptionsSection, Name + u".Text"_s, QuoteConfigStr(Value));
        return 0;
    });
}

QString GetOptStr(const QString &Name, const QString &Default)
{
    return Guarded(u"GetOptStr(%s)"_s, Name, Default,
                   [&] { return AppConfig->GetStr(Name + u".Text"_s, Default, OptionsSection); });
}

void SetOptStr(const QString &Name, const QString &Value)
{
    Guarded(u"SetOptStr(%s)"_s, Name, 0, [&] {
        AppConfig->SetStr(Name + u".Text"_s, Value, OptionsSection);
        return 0;
    });
}

int GetOptIdx(const QString &Name, int Default)
{
    return Guarded(u"GetOptIdx(%s)"_s, Name, Default, [&] {
        return AppConfig->GetInt(Name + u".ItemIndex"_s, Default, OptionsSection);
    });
}
