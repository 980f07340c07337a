-- The standard database shipped with orvanta: sample services only, all on
-- the reserved example domains. Real services are added with vendrel (into
-- the user database) or arrive with a database update.
--
-- Run after schema.sql. Each service gets its form fields (dbd) from a form
-- template and its 146 category rows (dbc) from a category style below.

INSERT INTO dba (Name, Kategorie, Land, CodeFuerFlagge, Methode, URL, ManuellURL, Action, Parameter1,
                 Bewertung, NurManuell, KostetGeld, Status, Ref, IntFirmen, AufnahmeMin, AufnahmeMax,
                 Bemerkung, BemerkungEN, BemerkungFR, FormName, FormNumber, GeprueftAm)
VALUES
-- Search engines ("S")
('Alpha Search', 'S', 'US', 49, 'G', 'https://alpha.example.com/', 'https://alpha.example.com/addurl.html',
 'https://alpha.example.com/cgi-bin/addurl', '', 4, 0, 0, 0, 0, 1, 2, 14,
 'Große Suchmaschine', 'Large search engine', 'Grand moteur de recherche', 'addurl', 1, '2024-05-02T00:00:00'),
('Borealis Finder', 'S', 'SE', 44, 'P', 'https://borealis.example.net/', 'https://borealis.example.net/submit',
 'https://borealis.example.net/submit/send', 'lang=en&source=vt', 3, 0, 0, 0, 0, 1, 3, 21,
 'Nordische Suchmaschine', 'Nordic search engine', 'Moteur de recherche nordique', 'submit', 1, '2024-05-02T00:00:00'),
('Cobalt Seek', 'S', 'UK', 48, 'G', 'https://cobalt.example.org/', 'https://cobalt.example.org/add.html',
 'https://cobalt.example.org/add', '', 2, 0, 0, 0, 1, 1, 7, 30,
 '', '', '', 'add', 1, '2024-05-02T00:00:00'),
('Delta Index', 'S', 'CA', 10, 'P', 'https://delta.example.com/', 'https://delta.example.com/suggest',
 'https://delta.example.com/suggest/post', 'ref=partner', 1, 0, 0, 0, 0, 1, 7, 60,
 '', '', '', 'suggest', 2, '2024-05-02T00:00:00'),
('Echo Lookup', 'S', 'AU', 6, 'G', 'https://echo.example.net/', 'https://echo.example.net/addsite',
 'https://echo.example.net/addsite/go', '', 0, 0, 0, 0, 0, 0, 14, 90,
 '', '', '', 'f1', 1, '2024-05-02T00:00:00'),
('Fjord Suche', 'S', 'DE', 16, 'G', 'https://fjord.example.org/', 'https://fjord.example.org/anmelden.html',
 'https://fjord.example.org/cgi-bin/anmelden', 'sprache=de', 3, 0, 0, 0, 0, 0, 2, 10,
 'Deutschsprachige Suchmaschine', 'German-language search engine', 'Moteur de recherche germanophone', 'anmelden', 1, '2024-05-02T00:00:00'),
('Granit Suchmaschine', 'S', 'AT', 5, 'P', 'https://granit.example.com/', 'https://granit.example.com/url-eintragen',
 'https://granit.example.com/url-eintragen/senden', '', 2, 0, 0, 0, 0, 0, 5, 28,
 '', '', '', 'eintrag', 1, '2024-05-02T00:00:00'),
('Helios Trouve', 'S', 'FR', 20, 'P', 'https://helios.example.net/', 'https://helios.example.net/soumettre',
 'https://helios.example.net/soumettre/envoi', 'langue=fr', 2, 0, 0, 0, 0, 1, 7, 30,
 'Französische Suchmaschine', 'French search engine', 'Moteur de recherche français', 'soumission', 1, '2024-05-02T00:00:00'),
('Iris Spider', 'S', 'NL', 35, 'G', 'https://iris.example.org/', 'https://iris.example.org/aanmelden',
 'https://iris.example.org/aanmelden/go', '', 1, 0, 0, 3, 0, 1, 7, 30,
 'Zurzeit außer Betrieb', 'Out of service at present', 'Hors service actuellement', 'aanmelden', 1, '2024-05-02T00:00:00'),
('Juniper Crawl', 'S', 'US', 49, 'P', 'https://juniper.example.com/', 'https://juniper.example.com/express',
 'https://juniper.example.com/express/order', 'plan=express', 4, 0, 1, 0, 0, 1, 1, 3,
 'Kostenpflichtige Expressaufnahme', 'Paid express inclusion', 'Inscription express payante', 'order', 1, '2024-05-02T00:00:00'),
-- Directories ("V")
('Atlas Directory', 'V', 'US', 49, 'P', 'https://atlas.example.org/', 'https://atlas.example.org/suggest-site',
 'https://atlas.example.org/suggest-site/submit', 'step=2', 4, 0, 0, 0, 1, 1, 14, 120,
 'Redaktionell gepflegtes Verzeichnis', 'Edited directory', 'Annuaire éditorial', 'suggest', 1, '2024-05-02T00:00:00'),
('Bergkatalog', 'V', 'CH', 11, 'P', 'https://berg.example.com/', 'https://berg.example.com/eintragen',
 'https://berg.example.com/eintragen/absenden', '', 2, 0, 0, 0, 0, 0, 7, 42,
 'Schweizer Webkatalog', 'Swiss web catalogue', 'Catalogue web suisse', 'eintrag', 1, '2024-05-02T00:00:00'),
('Cascade Links', 'V', 'UK', 48, 'G', 'https://cascade.example.net/', 'https://cascade.example.net/addlink',
 'https://cascade.example.net/addlink/save', '', 1, 0, 0, 0, 0, 1, 7, 30,
 '', '', '', 'addlink', 1, '2024-05-02T00:00:00'),
('Dune Verzeichnis', 'V', 'DE', 16, 'P', 'https://dune.example.org/', 'https://dune.example.org/neuer-eintrag',
 'https://dune.example.org/neuer-eintrag/speichern', '', 3, 1, 0, 0, 0, 0, 14, 60,
 'Nur manuell: mit Sicherheitsabfrage', 'Manual only: asks a security question', 'Manuel seulement : question de sécurité', 'eintrag', 2, '2024-05-02T00:00:00'),
('Elm Guide', 'V', 'CA', 10, 'G', 'https://elm.example.com/', 'https://elm.example.com/add',
 'https://elm.example.com/add/go', '', 0, 0, 0, 0, 0, 1, 7, 30,
 '', '', '', 'add', 1, '2024-05-02T00:00:00'),
('Forum des Sites', 'V', 'FR', 20, 'P', 'https://forum.example.net/', 'https://forum.example.net/ajouter',
 'https://forum.example.net/ajouter/valider', 'etape=1', 3, 0, 0, 0, 0, 0, 14, 90,
 'Französisches Verzeichnis', 'French directory', 'Annuaire français', 'ajout', 1, '2024-05-02T00:00:00'),
('Garnet Listings', 'V', 'US', 49, 'P', 'https://garnet.example.org/', 'https://garnet.example.org/featured',
 'https://garnet.example.org/featured/buy', '', 3, 0, 1, 0, 0, 1, 2, 7,
 'Kostenpflichtiger Eintrag', 'Paid listing', 'Inscription payante', 'featured', 1, '2024-05-02T00:00:00'),
('Harbor Web Guide', 'V', 'AU', 6, 'G', 'https://harbor.example.com/', 'https://harbor.example.com/submit.html',
 '', '', 1, 1, 0, 0, 0, 1, 30, 180,
 'Nur manuell', 'Manual only', 'Manuel seulement', '', NULL, '2024-05-02T00:00:00'),
('Isle Catalogue', 'V', 'IT', 28, 'P', 'https://isle.example.net/', 'https://isle.example.net/segnala',
 'https://isle.example.net/segnala/invia', 'lingua=it', 2, 0, 0, 0, 0, 1, 14, 60,
 '', '', '', 'segnala', 1, '2024-05-02T00:00:00'),
('Jade Webkatalog', 'V', 'DE', 16, 'P', 'https://jade.example.org/', 'https://jade.example.org/anmeldung',
 'https://jade.example.org/anmeldung/senden', '', 4, 0, 0, 0, 1, 0, 7, 21,
 'Großer deutscher Katalog', 'Large German catalogue', 'Grand catalogue allemand', 'anmeldung', 1, '2024-05-02T00:00:00'),
-- Other services ("A")
('Kite Link Exchange', 'A', 'US', 49, 'P', 'https://kite.example.com/', 'https://kite.example.com/join',
 'https://kite.example.com/join/submit', '', 1, 0, 0, 0, 0, 1, 1, 7,
 'Linktausch', 'Link exchange', 'Échange de liens', 'join', 1, '2024-05-02T00:00:00'),
('Lantern Awards', 'A', 'UK', 48, 'P', 'https://lantern.example.net/', 'https://lantern.example.net/nominate',
 'https://lantern.example.net/nominate/send', '', 0, 1, 0, 0, 0, 1, 30, 90,
 'Nur manuell: Nominierung mit Begründung', 'Manual only: nomination with reasons', 'Manuel seulement : nomination motivée', 'nominate', 1, '2024-05-02T00:00:00'),
('Meadow Newsletter', 'A', 'DE', 16, 'G', 'https://meadow.example.org/', 'https://meadow.example.org/tipp',
 'https://meadow.example.org/tipp/senden', '', 1, 0, 0, 0, 0, 0, 7, 30,
 'Linktipp im Newsletter', 'Link tip in the newsletter', 'Lien dans la lettre', 'tipp', 1, '2024-05-02T00:00:00'),
('Nimbus Blog Ping', 'A', 'US', 49, 'G', 'https://nimbus.example.com/', 'https://nimbus.example.com/ping',
 'https://nimbus.example.com/ping/go', 'format=plain', 2, 0, 0, 0, 0, 1, 0, 1,
 '', '', '', 'ping', 1, '2024-05-02T00:00:00'),
('Orchard Classifieds', 'A', 'ES', 18, 'P', 'https://orchard.example.net/', 'https://orchard.example.net/anunciar',
 'https://orchard.example.net/anunciar/enviar', '', 1, 0, 0, 0, 0, 1, 1, 7,
 '', '', '', 'anuncio', 1, '2024-05-02T00:00:00'),
('Pebble Press Release', 'A', 'US', 49, 'P', 'https://pebble.example.org/', 'https://pebble.example.org/release',
 'https://pebble.example.org/release/order', '', 3, 1, 1, 0, 0, 1, 1, 3,
 'Kostenpflichtig, nur manuell', 'Paid, manual only', 'Payant, manuel seulement', 'release', 1, '2024-05-02T00:00:00'),
('Quarry Business Hub', 'A', 'AT', 5, 'P', 'https://quarry.example.com/', 'https://quarry.example.com/firma-eintragen',
 'https://quarry.example.com/firma-eintragen/absenden', 'typ=firma', 2, 0, 0, 0, 0, 0, 7, 30,
 'Firmenverzeichnis', 'Business listing', 'Annuaire d''entreprises', 'firma', 1, '2024-05-02T00:00:00'),
('Ripple Bookmarks', 'A', 'NL', 35, 'G', 'https://ripple.example.net/', 'https://ripple.example.net/bookmark',
 'https://ripple.example.net/bookmark/add', '', 0, 0, 0, 2, 0, 1, 1, 7,
 'Formular fehlerhaft', 'Form is broken', 'Formulaire défectueux', 'bookmark', 1, '2024-05-02T00:00:00'),
('Summit Yellow Pages', 'A', 'CH', 11, 'P', 'https://summit.example.org/', 'https://summit.example.org/registrieren',
 'https://summit.example.org/registrieren/senden', '', 3, 0, 0, 0, 0, 0, 14, 60,
 'Branchenbuch', 'Business directory', 'Pages jaunes', 'register', 1, '2024-05-02T00:00:00'),
('Tundra Free For All', 'A', 'SE', 44, 'G', 'https://tundra.example.com/', 'https://tundra.example.com/ffa',
 'https://tundra.example.com/ffa/add', '', 0, 0, 0, 0, 0, 1, 0, 1,
 '', '', '', 'ffa', 1, '2024-05-02T00:00:00');

-- How each service's form and categories look.
CREATE TEMP TABLE sample_form (Name TEXT PRIMARY KEY, template TEXT NOT NULL, catstyle TEXT NOT NULL);
INSERT INTO sample_form VALUES
('Alpha Search', 'engine', 'num'), ('Borealis Finder', 'engine', 'group'), ('Cobalt Seek', 'engine', 'num'),
('Delta Index', 'engine', 'group'), ('Echo Lookup', 'engine', 'slug'), ('Fjord Suche', 'engine_de', 'group'),
('Granit Suchmaschine', 'engine_de', 'num'), ('Helios Trouve', 'annuaire', 'slug'), ('Iris Spider', 'engine', 'num'),
('Juniper Crawl', 'directory', 'group'), ('Atlas Directory', 'directory', 'slug'), ('Bergkatalog', 'verzeichnis', 'num'),
('Cascade Links', 'directory', 'group'), ('Dune Verzeichnis', 'verzeichnis', 'slug'), ('Elm Guide', 'directory', 'num'),
('Forum des Sites', 'annuaire', 'group'), ('Garnet Listings', 'directory', 'num'), ('Harbor Web Guide', 'directory', 'slug'),
('Isle Catalogue', 'directory', 'group'), ('Jade Webkatalog', 'verzeichnis', 'group'), ('Kite Link Exchange', 'other', 'num'),
('Lantern Awards', 'other', 'slug'), ('Meadow Newsletter', 'verzeichnis', 'group'), ('Nimbus Blog Ping', 'engine', 'num'),
('Orchard Classifieds', 'other', 'group'), ('Pebble Press Release', 'other', 'slug'), ('Quarry Business Hub', 'other', 'num'),
('Ripple Bookmarks', 'other', 'group'), ('Summit Yellow Pages', 'verzeichnis', 'num'), ('Tundra Free For All', 'engine', 'slug');

-- Form templates: the website-detail field number each form field takes and
-- the field's name with its maximum length.
CREATE TEMP TABLE form_template (template TEXT NOT NULL, seq INTEGER NOT NULL, FeldNrInZembrat INTEGER NOT NULL,
                                 FeldNameInEngine TEXT NOT NULL);
INSERT INTO form_template VALUES
('engine', 1, 2, 'url;255'), ('engine', 2, 15, 'email;100'),
('engine_de', 1, 2, 'adresse;255'), ('engine_de', 2, 13, 'email;80'), ('engine_de', 3, 5, 'sprache;'),
('directory', 1, 1, 'title;60'), ('directory', 2, 2, 'url;200'), ('directory', 3, 46, 'description;150'),
('directory', 4, 3, 'keywords;255'), ('directory', 5, 7, 'category;'), ('directory', 6, 28, 'name;80'),
('directory', 7, 15, 'email;100'),
('verzeichnis', 1, 1, 'titel;60'), ('verzeichnis', 2, 2, 'url;200'), ('verzeichnis', 3, 4, 'beschreibung;500'),
('verzeichnis', 4, 7, 'rubrik;'), ('verzeichnis', 5, 8, 'vorname;40'), ('verzeichnis', 6, 9, 'nachname;40'),
('verzeichnis', 7, 13, 'email;80'), ('verzeichnis', 8, 20, 'ort;40'),
('annuaire', 1, 1, 'titre;80'), ('annuaire', 2, 2, 'adresse;200'), ('annuaire', 3, 4, 'description;300'),
('annuaire', 4, 7, 'rubrique;'), ('annuaire', 5, 30, 'webmestre;60'), ('annuaire', 6, 29, 'courriel;80'),
('other', 1, 2, 'site;255'), ('other', 2, 1, 'sitename;80'), ('other', 3, 30, 'contact;80'),
('other', 4, 29, 'mail;100'), ('other', 5, 12, 'company;80'), ('other', 6, 21, 'phone;30');

INSERT INTO dbd (EngineID, FeldNrInZembrat, FeldNameInEngine)
SELECT d.Nr, t.FeldNrInZembrat, t.FeldNameInEngine
FROM dba d JOIN sample_form s ON s.Name = d.Name JOIN form_template t ON t.template = s.template
ORDER BY d.Nr, t.seq;

-- Category rows: one per program category 1..146 and service. "num" services
-- use numbers of their own, "slug" services a path, "group" services one
-- value per group of categories (as vendrel's general categories set them).
WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 FROM n WHERE k < 146)
INSERT INTO dbc (EngineID, KategorieNRInZembrat, KategorieInEngine)
SELECT d.Nr, n.k,
       CASE s.catstyle
           WHEN 'num' THEN CAST(1000 + n.k AS TEXT)
           WHEN 'slug' THEN 'top/cat-' || n.k
           ELSE CASE
               WHEN n.k IN (50, 84) THEN 'health'
               WHEN n.k = 115 THEN 'government'
               WHEN n.k = 13 THEN 'education'
               WHEN n.k IN (43, 95, 111) THEN 'internet'
               WHEN n.k IN (65, 93, 96, 98, 107, 138) THEN 'media'
               WHEN n.k IN (88, 113, 125, 127, 128, 136) THEN 'entertainment'
               WHEN n.k IN (9, 11, 17, 68, 70, 71, 75, 79, 81, 82, 86, 91, 92, 105, 121, 141) THEN 'business'
               WHEN n.k BETWEEN 19 AND 66 THEN 'computing'
               ELSE 'general'
           END
       END
FROM dba d JOIN sample_form s ON s.Name = d.Name, n
ORDER BY d.Nr, n.k;
