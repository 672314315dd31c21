#pragma once

#include <QStringList>
#include <QStringView>

// The list section of the open documents (keys "0", "1", ...).
inline constexpr QStringView DocumentsSection = u"Documents";

// The sample documents a first run opens, as full paths in the program folder.
[[nodiscard]] QStringList SampleDocuments();

// First-run defaults in AppConfig: the sample documents when section "Documents" holds no
// key, and the documents and output folders (options edtDocDir, edtOutDir) when empty.
// Values the user already has are left alone; these are written to config.ini only where it
// still has none.
void InitDefaultDocuments();
