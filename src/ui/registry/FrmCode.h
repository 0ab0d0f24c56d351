#pragma once
#include <QWidget>
#include <array>

#include "data/SubjectStore.h"

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class SubjectListModel;

// The subject file: every registered subject with code, names and group, three
// exact searches, the delete of a subject by code and the print of one group's
// results. Modeless; every opening reads the tables anew.
class FrmCode : public QWidget {
    Q_OBJECT
public:
    explicit FrmCode(QWidget* parent = nullptr);

    // The load: placement, skin, the list of every subject. False (after a message
    // naming what failed) when the subjects cannot be read.
    bool load();

    void Command2_Click(); // "حذف "
    void Command1_Click(); // "پرينت بر اساس گروه"

    QString SkinNumber;

    QTableView* DataGrid1 = nullptr;
    QLabel* DataGrid1Caption = nullptr; // "مشخصات آزمودني"
    QComboBox* DataCombo6 = nullptr; // first-name search
    QComboBox* DataCombo1 = nullptr; // surname search
    QComboBox* Combo3 = nullptr; // group search
    std::array<QLabel*, 3> SkinLabel21 {}; // 0 surname, 1 first name, 2 group
    QGroupBox* Frame1 = nullptr; // "حذف کردن آزمودني"
    QLabel* SkinLabel1 = nullptr;
    QLineEdit* Text5 = nullptr; // the code to delete
    QPushButton* Command2 = nullptr; // "حذف "
    QPushButton* Command1 = nullptr; // "پرينت بر اساس گروه"
    QPushButton* Command6 = nullptr; // "خروج"

    SubjectListModel* gridModel() const { return m_grid; }

signals:
    // The window has closed; the main window comes back.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void search(QComboBox* box);
    bool readAll(QString* error);
    void setSearchText(QComboBox* box, const QString& text);

    SubjectListModel* m_grid = nullptr; // the display source
    SubjectListModel* m_names = nullptr; // every subject, for the two name lists
    SubjectStore m_store;
    bool m_quiet = false; // texts set by the window itself start no search
};
