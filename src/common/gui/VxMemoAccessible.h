#pragma once

class TMemo;

// Lets screen readers follow the document editor as they follow Qt's own text editors: its
// text, caret, selection and every change, and lets them edit it as one undo step each.
// Each editor calls this once as it is made.
void InstallMemoAccessibility(TMemo *Memo);
