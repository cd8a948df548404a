<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>LangSupport</name>
    <message>
        <source>language</source>
        <comment>The translation string should be the name of the language in the target language, for example 'Deutsch' if we are translating to German</comment>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
