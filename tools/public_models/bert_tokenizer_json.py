"""The tokenizer.json of a BERT WordPiece tokenizer, in the subset the engine reads: BERT normalisation with
Chinese characters split apart and lowercase, BERT pre-tokenisation, [CLS] text [SEP]."""


def bert_tokenizer_json(vocab, added):
    """The description for `vocab` (tokens in id order, holding [UNK], [CLS] and [SEP]); `added` are the
    special tokens it lists as added."""
    ids = {token: i for i, token in enumerate(vocab)}
    special = lambda token: {"id": token, "ids": [ids[token]], "tokens": [token]}
    return {
        "version": "1.0",
        "truncation": None,
        "padding": None,
        "added_tokens": [{"id": ids[token], "content": token, "special": True} for token in added],
        "normalizer": {"type": "BertNormalizer", "clean_text": True, "handle_chinese_chars": True,
                       "strip_accents": None, "lowercase": True},
        "pre_tokenizer": {"type": "BertPreTokenizer"},
        "post_processor": {
            "type": "TemplateProcessing",
            "single": [{"SpecialToken": {"id": "[CLS]", "type_id": 0}}, {"Sequence": {"id": "A", "type_id": 0}},
                       {"SpecialToken": {"id": "[SEP]", "type_id": 0}}],
            "special_tokens": {"[CLS]": special("[CLS]"), "[SEP]": special("[SEP]")},
        },
        "decoder": {"type": "WordPiece", "prefix": "##", "cleanup": True},
        "model": {"type": "WordPiece", "unk_token": "[UNK]", "continuing_subword_prefix": "##",
                  "max_input_chars_per_word": 100, "vocab": ids},
    }
