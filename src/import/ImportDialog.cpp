/*
 * Lets the user pick a file, check how its columns map to a list's fields, and store the rows.
 * LoadFile and ReadAgain fill m_book; from there SheetChanged sets the header row,
 * HeaderRowChanged computes m_fields, and FillMapping and FillPreview redraw the two tables.
 * SetFieldOfColumn alters m_fields directly and redraws. ImportExecute prepares the rows again
 * from the same state, so the import follows the sheet, header row and mapping on screen. While
 * code sets the widgets, m_filling keeps their signals from starting this sequence early.
 */
#include "import/ImportDialog.h"

#include "import/ColumnMatch.h"
#include "shared/Functions.h"
#include "shared/Translation.h"

#include <kit/data/Connection.h>
#include <kit/ui/Abort.h>
#include <kit/ui/Application.h>
#include <kit/ui/DialogService.h>
#include <kit/ui/Progress.h>
#include <kit/ui/WaitCursor.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QString tr_(const char* key)
{
    return TranslateKey(QLatin1String(key));
}

// Limits only the rows put into the table; FillPreview still prepares the whole sheet first.
constexpr int kPreviewRows = 50;

} // namespace

// BuildWidgets has to come first, since the other two calls use its widgets. No file is loaded
// yet, so ListChanged only shows or hides the boxes that depend on the list.
TImportDialog::TImportDialog(kit::Connection* connection, ImportList list, int objectId, QWidget* parent)
    : QDialog(parent)
    , m_connection(connection)
    , m_list(list)
{
    setObjectName(QStringLiteral("ImportDialog"));
    setWindowTitle(tr_("TNS_IMPORT_CAPTION"));
    BuildWidgets();
    FillObjects(objectId);
    ListChanged();
    resize(1000, 680);
}

void TImportDialog::BuildWidgets()
{
    auto* top = new QFormLayout;
    top->setObjectName(QStringLiteral("ImportForm"));

    auto* fileRow = new QHBoxLayout;
    editFile = new QLineEdit(this);
    editFile->setObjectName(QStringLiteral("editFile"));
    editFile->setReadOnly(true);
    btnBrowse = new QPushButton(tr_("TNS_IMPORT_BROWSE"), this);
    btnBrowse->setObjectName(QStringLiteral("btnBrowse"));
    fileRow->addWidget(editFile, 1);
    fileRow->addWidget(btnBrowse);
    top->addRow(tr_("TNS_IMPORT_FILE"), fileRow);

    auto* textRow = new QHBoxLayout;
    labEncoding = new QLabel(tr_("TNS_IMPORT_ENCODING"), this);
    cbEncoding = new QComboBox(this);
    cbEncoding->setObjectName(QStringLiteral("cbEncoding"));
    // The item data, not the caption, is what LoadFile looks up and ReadAgain passes to the
    // reader: the user sees "Windows-1251", the reader gets "CP1251".
    cbEncoding->addItem(QStringLiteral("UTF-8"), QStringLiteral("UTF-8"));
    cbEncoding->addItem(QStringLiteral("Windows-1251"), QStringLiteral("CP1251"));
    labDelimiter = new QLabel(tr_("TNS_IMPORT_DELIMITER"), this);
    cbDelimiter = new QComboBox(this);
    cbDelimiter->setObjectName(QStringLiteral("cbDelimiter"));
    // Each delimiter's data is a one-character string, because ReadAgain takes its first character
    // and LoadFile searches for the delimiter as a string.
    cbDelimiter->addItem(tr_("TNS_IMPORT_DELIM_SEMICOLON"), QStringLiteral(";"));
    cbDelimiter->addItem(tr_("TNS_IMPORT_DELIM_COMMA"), QStringLiteral(","));
    cbDelimiter->addItem(tr_("TNS_IMPORT_DELIM_TAB"), QStringLiteral("\t"));
    auto* sheetLabel = new QLabel(tr_("TNS_IMPORT_SHEET"), this);
    cbSheet = new QComboBox(this);
    cbSheet->setObjectName(QStringLiteral("cbSheet"));
    cbSheet->setMinimumWidth(160);
    auto* headerLabel = new QLabel(tr_("TNS_IMPORT_HEADER_ROW"), this);
    editHeaderRow = new QSpinBox(this);
    editHeaderRow->setObjectName(QStringLiteral("editHeaderRow"));
    // Counts from 1 as the user sees rows, while HeaderRow counts from 0. The minimum of 1 keeps
    // HeaderRow from going negative.
    editHeaderRow->setRange(1, 1000);
    for (QWidget* w : std::initializer_list<QWidget*> {sheetLabel, cbSheet, headerLabel, editHeaderRow,
                                                       labEncoding, cbEncoding, labDelimiter, cbDelimiter})
        textRow->addWidget(w);
    textRow->addStretch(1);
    top->addRow(QString(), textRow);

    auto* listRow = new QHBoxLayout;
    cbList = new QComboBox(this);
    cbList->setObjectName(QStringLiteral("cbList"));
    for (ImportList l : {ImportList::Works, ImportList::Supply, ImportList::Materials, ImportList::Persons})
        cbList->addItem(TranslateKey(ImportListCaptionKey(l)), int(l));
    // Uses the enum value as an index, so the loop above must add the lists in the order of their
    // enum values, starting at 0.
    cbList->setCurrentIndex(int(m_list));
    labObject = new QLabel(tr_("TNS_IMPORT_OBJECT"), this);
    cbObject = new QComboBox(this);
    cbObject->setObjectName(QStringLiteral("cbObject"));
    cbObject->setMinimumWidth(260);
    cbNewObjects = new QCheckBox(tr_("TNS_IMPORT_NEW_OBJECTS_BOX"), this);
    cbNewObjects->setObjectName(QStringLiteral("cbNewObjects"));
    cbNewMaterials = new QCheckBox(tr_("TNS_IMPORT_NEW_MATERIALS_BOX"), this);
    cbNewMaterials->setObjectName(QStringLiteral("cbNewMaterials"));
    for (QWidget* w :
         std::initializer_list<QWidget*> {cbList, labObject, cbObject, cbNewObjects, cbNewMaterials})
        listRow->addWidget(w);
    listRow->addStretch(1);
    top->addRow(tr_("TNS_IMPORT_INTO"), listRow);

    auto* mappingBox = new QGroupBox(tr_("TNS_IMPORT_MAPPING"), this);
    mappingBox->setObjectName(QStringLiteral("gbMapping"));
    gridMapping = new QTableWidget(0, 2, mappingBox);
    gridMapping->setObjectName(QStringLiteral("gridMapping"));
    gridMapping->setHorizontalHeaderLabels({tr_("TNS_IMPORT_COLUMN"), tr_("TNS_IMPORT_FIELD")});
    // The field boxes as wide as their longest field; the titles take the rest.
    gridMapping->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridMapping->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    gridMapping->verticalHeader()->setVisible(false);
    gridMapping->setEditTriggers(QAbstractItemView::NoEditTriggers);
    (new QVBoxLayout(mappingBox))->addWidget(gridMapping);

    auto* previewBox = new QGroupBox(tr_("TNS_IMPORT_PREVIEW"), this);
    previewBox->setObjectName(QStringLiteral("gbPreview"));
    gridPreview = new QTableWidget(previewBox);
    gridPreview->setObjectName(QStringLiteral("gridPreview"));
    gridPreview->verticalHeader()->setVisible(false);
    gridPreview->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPreview->setWordWrap(false);
    (new QVBoxLayout(previewBox))->addWidget(gridPreview);

    auto* split = new QSplitter(Qt::Horizontal, this);
    split->setObjectName(QStringLiteral("ImportSplitter"));
    split->addWidget(mappingBox);
    split->addWidget(previewBox);
    // Spare width is shared 2 to 5, so the preview gets the larger part.
    split->setStretchFactor(0, 2);
    split->setStretchFactor(1, 5);

    auto* buttons = new QDialogButtonBox(this);
    btnImport = buttons->addButton(tr_("TNS_IMPORT_START"), QDialogButtonBox::AcceptRole);
    btnImport->setObjectName(QStringLiteral("btnImport"));
    QPushButton* cancel = buttons->addButton(tr_("TNS_BUTTON_CANCEL"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(split, 1);
    layout->addWidget(buttons);

    connect(btnBrowse, &QPushButton::clicked, this, [this] { kit::runGuarded([this] { BrowseExecute(); }); });
    connect(btnImport, &QPushButton::clicked, this, [this] { kit::runGuarded([this] { ImportExecute(); }); });
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // The connections are made after the boxes have been filled, since adding the first item to an
    // empty box already changes its index. Later changes made by code are held back by m_filling,
    // which each of these handlers checks when the signal arrives.
    connect(cbEncoding, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            kit::runGuarded([this] { ReadAgain(); });
    });
    connect(cbDelimiter, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            kit::runGuarded([this] { ReadAgain(); });
    });
    connect(cbSheet, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            kit::runGuarded([this] { SheetChanged(); });
    });
    connect(editHeaderRow, &QSpinBox::valueChanged, this, [this] {
        if (!m_filling)
            kit::runGuarded([this] { HeaderRowChanged(); });
    });
    connect(cbList, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_filling)
            kit::runGuarded([this] {
                // m_list must change before ListChanged runs, because the visibility of the boxes
                // and the column matching both read it.
                m_list = ImportList(cbList->currentData().toInt());
                ListChanged();
            });
    });
}

// Fills the box with each object's path, or its title where the path is null, sorted by that text
// and with the ID as item data. Without a connection the box stays empty, and ImportExecute then
// reads 0 as the object.
void TImportDialog::FillObjects(int objectId)
{
    cbObject->clear();
    if (!m_connection)
        return;
    const kit::Connection::Rows rows =
        m_connection->select(QStringLiteral("select ID, coalesce(Path, Title) from ObjectTree order by 2;"));
    for (const QVariantList& r : rows.rows)
        cbObject->addItem(r.value(1).toString(), r.value(0).toInt());
    // An ID that is not in the list, such as 0 for none, gives -1 here and leaves the box on its
    // first entry.
    const int i = cbObject->findData(objectId);
    if (i >= 0)
        cbObject->setCurrentIndex(i);
}

// Matches the columns anew for the chosen list but keeps the header row as it stands, without
// searching for it again. Fields chosen by hand and not yet remembered are lost, since m_fields is
// replaced.
void TImportDialog::ListChanged()
{
    const bool works = m_list == ImportList::Works;
    labObject->setVisible(works);
    cbObject->setVisible(works);
    cbNewObjects->setVisible(works);
    cbNewMaterials->setVisible(m_list == ImportList::Supply);
    if (CurrentSheet()) {
        m_fields = MatchColumns(*CurrentSheet(), HeaderRow(), m_list, RememberedMapping(m_list));
        FillMapping();
        FillPreview();
    }
}

void TImportDialog::BrowseExecute()
{
    // Opens in the folder of the file loaded last, or in the home folder when there is none.
    const QString path = kit::DialogService::instance()->getOpenFileName(
        tr_("TNS_IMPORT_CAPTION"), m_path.isEmpty() ? QDir::homePath() : QFileInfo(m_path).path(),
        {tr_("TNS_IMPORT_FILTER")});
    if (!path.isEmpty())
        LoadFile(path);
}

bool TImportDialog::LoadFile(const QString& path)
{
    // Read into a local workbook first, so a file that cannot be read leaves the previous one, its
    // sheet and its mapping in place.
    Workbook book;
    try {
        kit::WaitCursor wait;
        book = ReadWorkbook(path);
    } catch (const std::exception& e) {
        ShowError(
            TranslateFormat(QStringLiteral("TNS_IMPORT_CANNOT_READ"), {QDir::toNativeSeparators(path)}) +
            QStringLiteral("\n\n") + QString::fromUtf8(e.what()));
        return false;
    }
    m_path = path;
    m_book = std::move(book);
    editFile->setText(QDir::toNativeSeparators(path));
    // From here until the flag is cleared, the old selection and the new m_book may not fit
    // together. The handlers must stay quiet until the sheet box is filled; the explicit
    // SheetChanged below then does their work once.
    m_filling = true;
    // Encoding and delimiter matter only for text files. The boxes are set to what the reader
    // reports in m_book.text, so they show how the file was actually read.
    const bool text = m_book.format == Workbook::Format::Csv;
    for (QWidget* w : std::initializer_list<QWidget*> {labEncoding, cbEncoding, labDelimiter, cbDelimiter})
        w->setVisible(text);
    if (text) {
        cbEncoding->setCurrentIndex(cbEncoding->findData(m_book.text.encoding));
        cbDelimiter->setCurrentIndex(cbDelimiter->findData(QString(m_book.text.delimiter)));
    }
    cbSheet->clear();
    int best = 0;
    for (int i = 0; i < int(m_book.sheets.size()); ++i) {
        cbSheet->addItem(m_book.sheets[size_t(i)].name);
        // Picks the first sheet with a recognisable header when sheet 0 has none. With headers on
        // sheets 1 and 2 only, best becomes 1 and then stays there, because best == 0 no longer
        // holds. If no sheet has a header, sheet 0 is shown.
        if (best == 0 && FindHeaderRow(m_book.sheets[size_t(i)], m_list) >= 0 &&
            FindHeaderRow(m_book.sheets[size_t(best)], m_list) < 0)
            best = i;
    }
    cbSheet->setCurrentIndex(best);
    m_filling = false;
    SheetChanged();
    return true;
}

// Reads the same file again with the encoding and delimiter from the boxes. If that fails, the old
// workbook stays on screen while the boxes keep the new choice. The sheet box is not refilled, so
// its index is applied to the new workbook.
void TImportDialog::ReadAgain()
{
    TextFileOptions o;
    o.encoding = cbEncoding->currentData().toString();
    o.delimiter = cbDelimiter->currentData().toString().at(0);
    try {
        m_book = ReadWorkbook(m_path, o);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
        return;
    }
    SheetChanged();
}

// The pointer leads into m_book and is good only until the next load or reread replaces the
// workbook. It is null before a file is loaded and whenever the box's index is outside the sheets.
const Sheet* TImportDialog::CurrentSheet() const
{
    const int i = cbSheet->currentIndex();
    return i >= 0 && i < int(m_book.sheets.size()) ? &m_book.sheets[size_t(i)] : nullptr;
}

int TImportDialog::HeaderRow() const
{
    return editHeaderRow->value() - 1;
}

void TImportDialog::SheetChanged()
{
    const Sheet* sheet = CurrentSheet();
    if (!sheet)
        return;
    m_filling = true;
    // A header found at row 4 shows as 5; when none is found, -1 is raised to 0 and the first row
    // is taken, shown as 1.
    editHeaderRow->setValue(std::max(0, FindHeaderRow(*sheet, m_list)) + 1);
    m_filling = false;
    // Called directly because the spin box sends no signal when its value stays the same, for
    // instance when two sheets both have their header in row 1.
    HeaderRowChanged();
}

// Works the mapping out from the titles and the remembered choices, so fields picked by hand since
// the last import are dropped. Without a sheet, both fill methods just empty their tables.
void TImportDialog::HeaderRowChanged()
{
    if (const Sheet* sheet = CurrentSheet())
        m_fields = MatchColumns(*sheet, HeaderRow(), m_list, RememberedMapping(m_list));
    FillMapping();
    FillPreview();
}

QStringList TImportDialog::Mapping() const
{
    return m_fields;
}

// Changes the mapping for this window only; ImportExecute writes it to the ini file. The range
// check also covers a queued call from a field box that arrives after the mapping has become
// shorter.
void TImportDialog::SetFieldOfColumn(int column, const QString& field)
{
    if (column < 0 || column >= m_fields.size())
        return;
    // A field goes to one column: the one it leaves gets none.
    if (!field.isEmpty())
        for (QString& f : m_fields)
            if (f == field)
                f.clear();
    m_fields[column] = field;
    FillMapping();
    FillPreview();
}

// Builds one table row per sheet column, so row c edits m_fields[c]. The combo boxes are made anew
// each time; cutting the table to 0 rows removes the old ones.
void TImportDialog::FillMapping()
{
    const Sheet* sheet = CurrentSheet();
    gridMapping->setRowCount(0);
    if (!sheet)
        return;
    gridMapping->setRowCount(int(m_fields.size()));
    for (int c = 0; c < m_fields.size(); ++c) {
        QString title = CellText(sheet->cell(HeaderRow(), c)).trimmed();
        auto* item = new QTableWidgetItem(title);
        gridMapping->setItem(c, 0, item);
        auto* box = new QComboBox(gridMapping);
        box->setObjectName(QStringLiteral("cbField%1").arg(c));
        box->addItem(tr_("TNS_IMPORT_SKIP"), QString());
        for (const ImportField& f : ImportFields(m_list))
            box->addItem(TranslateKey(f.labelKey), f.name);
        // A field not offered by the current list gives -1, which becomes 0, the entry for
        // skipping the column.
        box->setCurrentIndex(std::max(0, box->findData(m_fields[c])));
        // activated comes only from the user's choice, so setting the index above does not call
        // SetFieldOfColumn and m_filling is not needed here.
        connect(box, &QComboBox::activated, this, [this, box, c] {
            const QString field = box->currentData().toString();
            // Queued: the box itself goes when the table is filled again.
            QMetaObject::invokeMethod(
                this, [this, c, field] { kit::runGuarded([&] { SetFieldOfColumn(c, field); }); },
                Qt::QueuedConnection);
        });
        gridMapping->setCellWidget(c, 1, box);
    }
}

void TImportDialog::FillPreview()
{
    const Sheet* sheet = CurrentSheet();
    gridPreview->clear();
    gridPreview->setRowCount(0);
    gridPreview->setColumnCount(0);
    if (!sheet)
        return;
    // Uses the same call and arguments as ImportExecute, so the preview shows the values and
    // refusals the import will start from.
    QList<ImportRow> rows = PrepareRows(*sheet, HeaderRow(), m_fields, m_list);
    if (rows.size() > kPreviewRows)
        rows = rows.mid(0, kPreviewRows);
    // The fields in the order of the sheet's columns.
    QList<const ImportField*> shown;
    // Skipped columns are left out, so positions in shown differ from sheet columns: fields "A",
    // "", "B" give two entries, and "B" stands in preview column 2.
    for (const QString& name : m_fields)
        if (const ImportField* f = name.isEmpty() ? nullptr : FindImportField(m_list, name))
            shown << f;
    QStringList titles {tr_("TNS_IMPORT_LINE")};
    for (const ImportField* f : shown)
        titles << TranslateKey(f->labelKey);
    titles << tr_("TNS_IMPORT_REASON");
    // The line number takes column 0, the fields take 1 to n and the row's reason takes n + 1.
    // With three fields that makes five columns, and the put calls below rely on the same layout.
    gridPreview->setColumnCount(int(titles.size()));
    gridPreview->setHorizontalHeaderLabels(titles);
    gridPreview->setRowCount(int(rows.size()));
    const QColor refusedRow(255, 235, 235), badCell(255, 190, 190);
    for (int r = 0; r < rows.size(); ++r) {
        const ImportRow& row = rows[r];
        const bool refused = !row.reason.isEmpty();
        // A bad cell gets the stronger red even in a refused row, whose other cells get the pale
        // one. The lambda refers to this row's locals and is used only within this pass of the
        // loop.
        auto put = [&](int column, const QString& text, const QString& tip, bool bad) {
            auto* item = new QTableWidgetItem(text);
            if (!tip.isEmpty())
                item->setToolTip(tip);
            if (bad)
                item->setBackground(badCell);
            else if (refused)
                item->setBackground(refusedRow);
            gridPreview->setItem(r, column, item);
        };
        put(0, QString::number(row.line), {}, false);
        for (int i = 0; i < shown.size(); ++i) {
            const ImportField* f = shown[i];
            const QVariant v = row.values.value(f->name);
            QString text;
            // Formats by the stored type, for display only: 1234.5 shows as "1234.50", while the
            // import keeps the full value. A field the row has no value for shows as empty text.
            if (v.typeId() == QMetaType::QDate)
                text = v.toDate().toString(QStringLiteral("dd.MM.yyyy"));
            else if (v.typeId() == QMetaType::Double)
                text = QString::number(v.toDouble(), 'f', 2);
            else if (v.typeId() == QMetaType::Bool)
                text = v.toBool() ? QStringLiteral("+") : QStringLiteral("-");
            else
                text = v.toString();
            const QString reason = row.cellReasons.value(f->name);
            // A cell that could not be read shows its reason in place of a value, and again as a
            // tooltip in case the column is too narrow.
            put(i + 1, reason.isEmpty() ? text : reason, reason, !reason.isEmpty());
        }
        put(int(shown.size()) + 1, row.reason, row.reason, false);
    }
    gridPreview->resizeColumnsToContents();
    btnImport->setEnabled(!m_fields.isEmpty());
}

// Rows are prepared afresh because the preview keeps none. An exception from StoreRows skips
// everything after it, so the mapping is not remembered and the window stays open.
void TImportDialog::ImportExecute()
{
    const Sheet* sheet = CurrentSheet();
    if (!sheet)
        return;
    const QList<ImportRow> rows = PrepareRows(*sheet, HeaderRow(), m_fields, m_list);
    ImportOptions options;
    options.list = m_list;
    options.objectId = cbObject->currentData().toInt();
    options.createObjects = cbNewObjects->isChecked();
    options.createMaterials = cbNewMaterials->isChecked();
    // Asks only for the supply list, and only when the box for new materials is not ticked. A yes
    // holds for this run alone, since the box itself is not changed.
    if (m_list == ImportList::Supply && !options.createMaterials) {
        const auto missing = MissingMaterials(m_connection, rows);
        if (!missing.isEmpty() &&
            AppMessageBox(TranslateFormat(QStringLiteral("TNS_IMPORT_ASK_MATERIALS"), {int(missing.size())}),
                          tr_("TNS_WARNING"), kit::MB_YESNO | kit::MB_ICONQUESTION) == kit::IDYES)
            options.createMaterials = true;
    }
    // Created at the first callback, because the total is known only then. The result of step goes
    // back to StoreRows.
    std::optional<kit::Progress> progress;
    options.progress = [&](qint64 done, qint64 total) {
        if (!progress)
            progress.emplace(tr_("TNS_IMPORT_PROGRESS"), tr_("TNS_BUTTON_CANCEL"), total);
        return progress->step(done);
    };
    {
        // The inner block ends the wait cursor before any message is shown.
        kit::WaitCursor wait;
        m_result = StoreRows(m_connection, rows, options);
    }
    // Closes the progress window before the messages below.
    progress.reset();
    // Done before the check for cancelling, so the user's mapping is kept even when the import was
    // cancelled.
    RememberMapping(m_list, *sheet, HeaderRow(), m_fields);
    if (m_result.cancelled) {
        ShowInfo(tr_("TNS_IMPORT_CANCELLED"));
        return;
    }
    // accept comes last because ShowResult may still save refused rows from the sheet and header
    // row on screen.
    ShowResult(rows);
    accept();
}

// Without refusals this is a plain notice. Otherwise it lists them and offers to save them to a
// CSV file.
void TImportDialog::ShowResult(const QList<ImportRow>&)
{
    QStringList lines {TranslateFormat(QStringLiteral("TNS_IMPORT_ADDED"), {m_result.added})};
    if (m_result.alreadyThere > 0)
        lines << TranslateFormat(QStringLiteral("TNS_IMPORT_ALREADY"), {m_result.alreadyThere});
    if (m_result.refused.isEmpty()) {
        ShowInfo(lines.join(QLatin1Char('\n')));
        return;
    }
    lines << TranslateFormat(QStringLiteral("TNS_IMPORT_REFUSED"), {int(m_result.refused.size())});
    // Keeps the message box to a readable height: with 25 refusals the count says 25, the first 20
    // are listed and "…" stands for the rest.
    constexpr int shownRefusals = 20;
    for (int i = 0; i < m_result.refused.size() && i < shownRefusals; ++i)
        lines << TranslateFormat(QStringLiteral("TNS_IMPORT_REFUSED_LINE"), {m_result.refused[i].line}) +
                QStringLiteral(": ") + m_result.refused[i].reason;
    if (m_result.refused.size() > shownRefusals)
        lines << QStringLiteral("…");
    lines << QString() << tr_("TNS_IMPORT_SAVE_REFUSED");
    if (AppMessageBox(lines.join(QLatin1Char('\n')), tr_("TNS_WARNING"),
                      kit::MB_YESNO | kit::MB_ICONWARNING) != kit::IDYES)
        return;
    const QFileInfo source(m_path);
    // Suggests a name beside the source file: "works.xlsx" gives "works-refused.csv".
    // completeBaseName drops only the last suffix, so "a.b.xlsx" gives "a.b-refused.csv".
    const QString target = kit::DialogService::instance()->getSaveFileName(
        tr_("TNS_IMPORT_SAVE_CAPTION"),
        source.dir().filePath(source.completeBaseName() + QStringLiteral("-refused.csv")),
        {tr_("TNS_IMPORT_CSV_FILTER")}, nullptr, QStringLiteral("csv"));
    if (target.isEmpty())
        return;
    try {
        // CurrentSheet is not null here, as ImportExecute has already checked it. A failed save is
        // only reported: the import is finished by then, and the window still closes.
        SaveRefusedRows(target, *CurrentSheet(), HeaderRow(), m_result);
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()));
    }
}
