/*
 * Checks a knowledge item's input and extracts a chosen picture's extension, working on the
 * arguments alone without touching the database.
 */
#include "knowledge/knowledge_rules.h"

KnowledgeCheck CheckKnowledgeInput(const KnowledgeInput& input)
{
    if (input.existing && input.key.trimmed().isEmpty())
        return KnowledgeCheck::Fail(kKnowledgeSelectRecordMessage, KnowledgeField::None);
    if (input.title.trimmed().isEmpty())
        return KnowledgeCheck::Fail(kKnowledgeEnterTitleMessage, KnowledgeField::Title);
    if (input.description.trimmed().isEmpty())
        return KnowledgeCheck::Fail(kKnowledgeEnterDescriptionMessage, KnowledgeField::Description);
    // Covers both the prompt at index 0 and the -1 that Qt combo boxes report when nothing is
    // selected.
    if (input.bigCategoryIndex <= 0)
        return KnowledgeCheck::Fail(input.chooseCategoryMessage, KnowledgeField::BigCategory);
    // Items without a small category skip this test whatever their index holds.
    if (input.hasSmallCategory && input.smallCategoryIndex <= 0)
        return KnowledgeCheck::Fail(kKnowledgeChooseSmallMessage, KnowledgeField::SmallCategory);
    return KnowledgeCheck::Pass();
}

std::optional<QString> PictureExtension(const QString& path)
{
    return SplitFileName(path).second;
}
