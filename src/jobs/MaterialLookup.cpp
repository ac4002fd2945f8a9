/*
 * Builds the one-line material text shown in lists and stops an over-long typed name before the
 * base lookup writes the field.
 */
#include "jobs/MaterialLookup.h"

#include "shared/Translation.h"

#include <kit/data/DataSet.h>
#include <kit/data/DataSource.h>
#include <kit/data/DbError.h>
#include <kit/data/KitTexts.h>

void AddMaterialText(kit::DataSet* list)
{
    list->addCalcField(QStringLiteral("Mat"), kit::FieldType::String, 255);
    list->onCalcFields = [](kit::DataSet& ds) {
        kit::Field* name = ds.fieldByName(QStringLiteral("Name_Material"));
        kit::Field* mark = ds.fieldByName(QStringLiteral("Mark_Material"));
        QString text = name->asString();
        if (!mark->isNull())
            text += QStringLiteral(" ,") + mark->asString();
        ds.fieldByName(QStringLiteral("Mat"))->setValue(text);
    };
}

TMaterialLookup::TMaterialLookup(kit::DataSource* source, const QString& fieldName, QWidget* parent)
    : kit::DbLookupCombo(source, fieldName, parent)
{ }

void TMaterialLookup::writeField(kit::Field* f)
{
    const QString typed = text().trimmed();
    const int size = nameSize();
    // Text that matches a list entry passes at any length, since it may hold name and mark
    // together: 45 characters, " ," and a mark of 10 make 57. Only an unmatched name is measured,
    // without outer spaces.
    if (!typed.isEmpty() && acceptsTypedText() && !keyOfText(text()).isValid() && typed.size() > size)
        throw kit::DbError(kit::kitText(kit::KitText::TooLong)
                               .arg(TranslateKey(QStringLiteral("TNS_MATERIAL_NAME")))
                               .arg(size));
    kit::DbLookupCombo::writeField(f);
}

int TMaterialLookup::nameSize() const
{
    kit::DataSet* list = listSource() ? listSource()->dataSet() : nullptr;
    kit::Field* name = list ? list->findField(QStringLiteral("Name_Material")) : nullptr;
    // Without a list, the field or a declared size the limit is 50: 50 characters pass, 51 are
    // refused.
    return name && name->size() > 0 ? name->size() : 50;
}
