#pragma once

#include <QString>

// The addresses the Help menu, the tip window, the about box and the band's Home open. Home page
// and mail are placeholders under the reserved example domain until the product has addresses of
// its own; the voices page is our own help page about installing voices.
[[nodiscard]] QString HomePageUrl();
[[nodiscard]] QString SupportMailAddress();
// A mail link to the support address with Subject as its subject.
[[nodiscard]] QString SupportMailUrl(const QString &Subject = QString());
// The help page about more voices, as a file of the program folder and as its URL.
[[nodiscard]] QString VoicesPage();
[[nodiscard]] QString VoicesPageUrl();
