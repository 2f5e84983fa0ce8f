/*
 * Builds a Qt dialog for each request, opens it without blocking and reports the result from its
 * finished signal. The two file choosers differ only in their setup and share showFileDialog,
 * while showMessage maps the pressed button back to its index in the request. The dialogs are heap
 * objects that delete themselves on close, so the callbacks hold copies of what they need and
 * nothing of the request.
 */
#include "services/qt_dialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStringList>

namespace quorix::services {

namespace {

QString qt(const std::string& text) {
  return QString::fromStdString(text);
}

// Writes Qt's filter syntax: the name "Images" with png and jpg becomes "Images (*.png *.jpg)".
QStringList nameFilters(const std::vector<FileFilter>& filters) {
  QStringList list;
  for (const FileFilter& filter : filters) {
    QStringList patterns;
    for (const std::string& extension : filter.extensions) patterns << "*." + qt(extension);
    list << qt(filter.name) + " (" + patterns.join(' ') + ")";
  }
  return list;
}

void showFileDialog(QFileDialog* dialog, DialogService::PathAnswer done) {
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->setWindowModality(Qt::WindowModal);
  // The dialog is also the connection's context, so the handler cannot run after the dialog is
  // gone. Both accepting and cancelling end in finished, which is why one handler covers both.
  QObject::connect(dialog, &QFileDialog::finished, dialog, [dialog, done](int result) {
    QStringList chosen = dialog->selectedFiles();
    if (result == QDialog::Accepted && !chosen.isEmpty())
      done(chosen.front().toStdString());
    else
      done(std::nullopt);
  });
  dialog->open();
}

}  // namespace

QtDialogs::QtDialogs(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}

void QtDialogs::chooseFileToOpen(const OpenDialogRequest& request, PathAnswer done) {
  auto* dialog = new QFileDialog(parent_ ? parent_() : nullptr, qt(request.title));
  dialog->setAcceptMode(QFileDialog::AcceptOpen);
  dialog->setFileMode(QFileDialog::ExistingFile);
  if (!request.filters.empty()) dialog->setNameFilters(nameFilters(request.filters));
  if (!request.folder.empty()) dialog->setDirectory(qt(request.folder));
  showFileDialog(dialog, std::move(done));
}

void QtDialogs::chooseFileToSave(const SaveDialogRequest& request, PathAnswer done) {
  auto* dialog = new QFileDialog(parent_ ? parent_() : nullptr, qt(request.title));
  dialog->setAcceptMode(QFileDialog::AcceptSave);
  dialog->setFileMode(QFileDialog::AnyFile);
  if (!request.filters.empty()) {
    dialog->setNameFilters(nameFilters(request.filters));
    // A name typed without an extension gets the first filter's.
    if (!request.filters.front().extensions.empty())
      dialog->setDefaultSuffix(qt(request.filters.front().extensions.front()));
  }
  if (!request.defaultPath.empty()) {
    const QFileInfo start(qt(request.defaultPath));
    // absolutePath would resolve a relative path against the working folder, so such a path gives
    // only its file name. "/work/plan.txt" starts in "/work" and offers "plan.txt".
    if (!start.isRelative()) dialog->setDirectory(start.absolutePath());
    dialog->selectFile(start.fileName());
  }
  showFileDialog(dialog, std::move(done));
}

void QtDialogs::showMessage(const MessageRequest& request, ButtonAnswer done) {
  auto* box = new QMessageBox(parent_ ? parent_() : nullptr);
  box->setAttribute(Qt::WA_DeleteOnClose);
  box->setWindowModality(Qt::WindowModal);
  box->setWindowTitle(qt(request.title));
  box->setText(qt(request.message));
  box->setIcon(request.kind == MessageKind::Error     ? QMessageBox::Critical
               : request.kind == MessageKind::Warning ? QMessageBox::Warning
                                                      : QMessageBox::Information);
  std::vector<QAbstractButton*> buttons;
  for (std::size_t i = 0; i < request.buttons.size(); ++i) {
    // The cancel test comes first, so a lone button that is also the cancel button gets the reject
    // role. Save, Don't Save and Cancel with cancel at 2 become accept, destructive and reject.
    QMessageBox::ButtonRole role = i == request.cancelButton ? QMessageBox::RejectRole
                                   : i == 0                  ? QMessageBox::AcceptRole
                                                             : QMessageBox::DestructiveRole;
    buttons.push_back(box->addButton(qt(request.buttons[i]), role));
  }
  // An index past the last button is skipped, leaving the choice to Qt. The cast holds because
  // addButton with a text creates a QPushButton.
  if (request.defaultButton < buttons.size())
    box->setDefaultButton(static_cast<QPushButton*>(buttons[request.defaultButton]));
  if (request.cancelButton < buttons.size()) box->setEscapeButton(buttons[request.cancelButton]);
  std::size_t cancel = request.cancelButton;
  QObject::connect(box, &QMessageBox::finished, box, [box, buttons, cancel, done](int) {
    QAbstractButton* clicked = box->clickedButton();
    for (std::size_t i = 0; i < buttons.size(); ++i) {
      if (buttons[i] == clicked) {
        done(i);
        return;
      }
    }
    // Reached when no button of the request was clicked, so the answer falls back to the cancel
    // index.
    done(cancel);
  });
  box->open();
}

}  // namespace quorix::services
