#pragma once

class TTabStrip;

// Shows the tab strip to screen readers as Qt shows its own tab bars: a list of page tabs,
// each with its name and place, the current one selected, each pressed to show its page.
// Each strip calls this as it is made; the first call installs it.
void InstallTabStripAccessibility();

// Tells screen readers that tab Index of Strip became the current one.
void ReportCurrentTab(TTabStrip *Strip, int Index);
