#pragma once

#include "EditorPanel.h"

#include <QList>

class PanelContext;
class QWidget;

// Makes the panel of a kind as a hidden child of the page area.
EditorPanel *createPanel(EditorPanel::Kind kind, PanelContext &context, QWidget *pageArea);

// The panel that shows a page (the gain panel serves both gain pages).
EditorPanel::Kind panelKindOf(Page page);

// Every kind, in the order the panels are refreshed in after the image changed.
const QList<EditorPanel::Kind> &panelKinds();
