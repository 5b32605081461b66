// A status bar made of numbered text panels, counted from 1.
//
// The sizing window writes its standing design warning into panel 1 (empty when no limit is
// broken). Those warnings are whole Italian sentences, so panel 1 stretches over the free
// width and shows its text as it is: no eliding, no wrapping, and the text again as tooltip
// for a window made too narrow to show all of it.
#pragma once

#include <QList>
#include <QStatusBar>

class QLabel;

namespace solvan::ui {

class PanelStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit PanelStatusBar(QWidget* parent = nullptr);

    // Appends a panel (objectName "Panel<n>") and returns its number n. `stretch` shares the
    // free width among panels as in a box layout; 0 keeps the panel at its text's width.
    int addPanel(const QString& text, int stretch = 0);
    int panelCount() const { return int(panels_.size()); }

    // Text of panel n (1 .. panelCount()); any other n raises RunError 9.
    QString panelText(int n) const;
    void setPanelText(int n, const QString& text);
    QLabel* panel(int n) const;

private:
    QList<QLabel*> panels_;
};

}  // namespace solvan::ui
