// CDlgXmlEdit, the direct configuration editor ("Direct Configuration"): the host's
// configuration XML as a tree of group elements on the left, the values of the selected
// group's leaf elements in an editable two-column list on the right, a read-only view of
// the linearization table, and Load.../Save.../OK/Cancel. The edited document goes back to
// the host only on OK and Save....
#pragma once

#include <QDialog>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "config/quorin_hmi_plugin.h"
#include "plugins/xmledit/xml_edit_document.h"

class QLabel;
class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

// Control ids of the dialog.
inline constexpr int kXmlEditTreeId = 1046;
inline constexpr int kXmlEditListId = 1047;
inline constexpr int kXmlEditTitleId = 1048;
inline constexpr int kXmlEditHelpId = 1049;
inline constexpr int kXmlEditLoadId = 1001;
inline constexpr int kXmlEditSaveId = 1002;

inline constexpr char kXmlEditCaption[] = "Direct Configuration";
inline constexpr char kLinearizationItemText[] = "Linearization Table";
inline constexpr char kLinearizationTitle[] = "Linearization Table (Read Only)";
inline constexpr char kInvalidDataPointerText[] = "Invalid data pointer";

class CDlgXmlEdit : public QDialog {
  Q_OBJECT

 public:
  // hostData: the host's data set (not owned); null shows "Invalid data pointer".
  explicit CDlgXmlEdit(IQuorinHmiData* hostData, QWidget* parent = nullptr);
  ~CDlgXmlEdit() override;

  // Writes the shown element's changed values into the document and hands the document
  // to the host; false (the dialog stays) when a value could not be written or the host
  // failed (shown).
  bool CommitEdits();

  const CXmlEditDocument& Document() const { return document_; }

 private:
  void InitDialog();
  void LoadDocument(const char* text);
  void ClearList(const QString& title);
  void ShowElement(std::optional<std::size_t> index);
  void ShowLinearization();
  bool WriteBack(std::optional<std::size_t> index);
  void EndEditInProgress();
  void ShowHelp(int row);
  void ShowMessage(const QString& text);

  void OnCurrentItemChanged(QTreeWidgetItem* current, QTreeWidgetItem* previous);
  void OnOk();
  void OnLoad();
  void OnSave();

  IQuorinHmiData* data_;
  CXmlEditDocument document_;
  std::optional<std::size_t> currentElement_;
  std::map<int, std::string> helpTexts_;
  std::vector<std::string> shownValues_;  // each row's value as shown, to find the changed ones
  bool restoringSelection_ = false;

  QTreeWidget* tree_ = nullptr;
  QLabel* title_ = nullptr;
  QTableWidget* list_ = nullptr;
  QLabel* help_ = nullptr;
};
