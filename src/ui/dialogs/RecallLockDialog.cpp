#include "ui/dialogs/RecallLockDialog.h"

RecallLockDialog::RecallLockDialog(bool locked, QWidget *parent)
    : SlotFlagDialog({QStringLiteral("Recall Lock"), QStringLiteral("Lock status"), QStringLiteral("Unlock"), 1246,
                      QStringLiteral("Lock"), 1245},
                     locked ? 1 : 0, parent)
{ }
