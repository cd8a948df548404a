<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>LangSupport</name>
    <message>
        <source>language</source>
        <comment>The translation string should be the name of the language in the target language, for example 'Deutsch' if we are translating to German</comment>
        <translation>Français</translation>
    </message>
</context>
</TS>
