#pragma once

#include "VxMemIniFile.h"
#include "VxNumbers.h"

// The configuration store with typed access. Every getter returns Default when the key is
// absent or blank, or when its text does not convert.
class TVxConfig final : public TVxMemIniFile
{
public:
    explicit TVxConfig(const QString &FileName);

    [[nodiscard]] bool GetBool(const QString &Name, bool Default, const QString &Section) const;
    [[nodiscard]] int GetInt(const QString &Name, int Default, const QString &Section) const;
    [[nodiscard]] double GetFloat(const QString &Name, double Default,
                                  const QString &Section) const;
    [[nodiscard]] QString GetStr(const QString &Name, const QString &Default,
                                 const QString &Section) const;

    void SetBool(const QString &Name, bool Value, const QString &Section);
    void SetInt(const QString &Name, int Value, const QString &Section);
    void SetFloat(const QString &Name, double Value, const QString &Section);
    void SetStr(const QString &Name, const QString &Value, const QString &Section);
};

// The stored text forms of floats and strings.
[[nodiscard]] QString FloatToConfigText(double Value);
[[nodiscard]] bool TryConfigTextToFloat(const QString &Text, double &Value);
[[nodiscard]] QString QuoteConfigStr(const QString &Value);
[[nodiscard]] QString UnquoteConfigStr(const QString &Value);

// The persisted values of the options dialog's controls (section "frmOptions"). They never
// fail: a failure is logged and the getters return Default.
[[nodiscard]] bool GetOptChk(const QString &Name, bool Default);
void SetOptChk(const QString &Name, bool Value);
[[nodiscard]] QString GetOptStr(const QString &Name, const QString &Default);
void SetOptStr(const QString &Name, const QString &Value);
// Gives a text option a first-run default, which config.ini takes only where it has no value
// (TVxMemIniFile::WriteDefault).
void DefaultOptStr(const QString &Name, const QString &Value);
[[nodiscard]] int GetOptIdx(const QString &Name, int Default);
