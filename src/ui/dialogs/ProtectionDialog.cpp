#include "ui/dialogs/ProtectionDialog.h"

ProtectionDialog::ProtectionDialog(bool isProtected, QWidget *parent)
    : SlotFlagDialog({QStringLiteral("Protection"), QStringLiteral("Protection Status"), QStringLiteral("Disprotect"),
                      1248, QStringLiteral("Protect"), 1247},
                     isProtected ? 1 : 0, parent)
{ }
