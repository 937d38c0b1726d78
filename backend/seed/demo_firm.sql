-- The demo firm: customers' buildings in five provinces with blocks and
-- elevators of every type and label colour, contracts in every status,
-- maintenances done, pending and running, issues in every status, notes,
-- notifications, a conversation and the technicians' last positions.
-- Dates are relative to pg_temp.seed_now(), the moment of seeding unless the
-- seeding is dated otherwise; now() is the transaction's own time, which the
-- triggers stamp. Accounts come from accounts.json; pg_temp.account('key')
-- gives an account's id.

-- Every other month of the year, starting with the seeding month's (true) or
-- with the month after it (false): one elevator is due in the month of the
-- seeding and left to its technician, one is out of season then, whichever
-- month that is.
CREATE OR REPLACE FUNCTION pg_temp.every_other_month(p_this_month boolean) RETURNS integer[] LANGUAGE sql STABLE AS $$
    SELECT array_agg(m ORDER BY m) FROM generate_series(1, 12) m
    WHERE (m % 2 = firm.month_of(pg_temp.seed_now()) % 2) = p_this_month
$$;

-- That long before the seeding, but not before the firm's month of it began:
-- what the month's reports show as this month's stays in it on the 1st too.
CREATE OR REPLACE FUNCTION pg_temp.this_month(p_before interval) RETURNS timestamptz LANGUAGE sql STABLE AS $$
    SELECT greatest(pg_temp.seed_now() - p_before,
                    firm.month_start(firm.year_of(pg_temp.seed_now()), firm.month_of(pg_temp.seed_now())))
$$;

-- buildings -------------------------------------------------------------------
INSERT INTO public.buildings (id, name, address, district, province, city, state, country, zip_code, number_of_floors,
    number_of_blocks, type, manager_id, primary_technician_id, latitude, longitude, geocoded_at, geocoding_source,
    geocoding_confidence, formatted_address, is_confirmed, is_active, status, maintenance_number, tax_number, tax_office,
    created_at, updated_at)
VALUES
    ('b0000000-0000-4000-8000-000000000001', 'Moda Sitesi', 'Caferağa Mah. Moda Cad. No:112', 'Kadıköy', 'İstanbul',
     'Kadıköy', 'İstanbul', 'Turkey', '34710', 8, 2, 'apartment', pg_temp.account('ayse'), pg_temp.account('tech1'),
     40.98214, 29.02583, pg_temp.seed_now() - interval '200 days', 'manual', 0.95, 'Moda Cad. No:112, Kadıköy/İstanbul', true, true,
     'active', 'BKM-0001', NULL, NULL, pg_temp.seed_now() - interval '400 days', pg_temp.seed_now() - interval '10 days'),
    ('b0000000-0000-4000-8000-000000000002', 'Bağdat Apartmanı', 'Caddebostan Mah. Bağdat Cad. No:301', 'Kadıköy',
     'İstanbul', 'Kadıköy', 'İstanbul', 'Turkey', '34728', 6, 1, 'apartment', pg_temp.account('ayse'),
     pg_temp.account('tech1'), 40.96342, 29.06417, pg_temp.seed_now() - interval '180 days', 'manual', 0.9,
     'Bağdat Cad. No:301, Kadıköy/İstanbul', true, true, 'active', 'BKM-0002', NULL, NULL, pg_temp.seed_now() - interval '380 days',
     pg_temp.seed_now() - interval '30 days'),
    ('b0000000-0000-4000-8000-000000000003', 'Levent Plaza', 'Levent Mah. Büyükdere Cad. No:185', 'Beşiktaş', 'İstanbul',
     'Beşiktaş', 'İstanbul', 'Turkey', '34394', 24, 1, 'office', pg_temp.account('kemal'), pg_temp.account('tech2'),
     41.07951, 29.01142, pg_temp.seed_now() - interval '90 days', 'manual', 0.98, 'Büyükdere Cad. No:185, Beşiktaş/İstanbul', true,
     true, 'active', 'BKM-0003', '3210987654', 'Beşiktaş', pg_temp.seed_now() - interval '150 days', pg_temp.seed_now() - interval '5 days'),
    ('b0000000-0000-4000-8000-000000000004', 'Çankaya Konutları', 'Kavaklıdere Mah. Tunalı Hilmi Cad. No:48', 'Çankaya',
     'Ankara', 'Çankaya', 'Ankara', 'Turkey', '06680', 12, 3, 'apartment', pg_temp.account('hasan'),
     pg_temp.account('tech2'), 39.90412, 32.86035, pg_temp.seed_now() - interval '300 days', 'manual', 0.92,
     'Tunalı Hilmi Cad. No:48, Çankaya/Ankara', true, true, 'active', 'BKM-0004', NULL, NULL,
     pg_temp.seed_now() - interval '500 days', pg_temp.seed_now() - interval '3 days'),
    ('b0000000-0000-4000-8000-000000000005', 'Kızılay İş Merkezi', 'Kızılay Mah. Atatürk Blv. No:121', 'Çankaya',
     'Ankara', 'Çankaya', 'Ankara', 'Turkey', '06420', 15, 1, 'office', pg_temp.account('hasan'),
     pg_temp.account('tech2'), 39.92077, 32.85411, NULL, NULL, NULL, NULL, false, true, 'active', 'BKM-0005', NULL,
     NULL, pg_temp.seed_now() - interval '40 days', pg_temp.seed_now() - interval '40 days'),
    ('b0000000-0000-4000-8000-000000000006', 'Karşıyaka Residence', 'Bostanlı Mah. Cemal Gürsel Cad. No:540', 'Karşıyaka',
     'İzmir', 'Karşıyaka', 'İzmir', 'Turkey', '35590', 18, 2, 'apartment', pg_temp.account('zeynep'),
     pg_temp.account('tech3'), 38.45934, 27.09878, pg_temp.seed_now() - interval '250 days', 'manual', 0.94,
     'Cemal Gürsel Cad. No:540, Karşıyaka/İzmir', true, true, 'active', 'BKM-0006', NULL, NULL,
     pg_temp.seed_now() - interval '700 days', pg_temp.seed_now() - interval '20 days'),
    ('b0000000-0000-4000-8000-000000000007', 'Bornova Özel Hastanesi', 'Kazımdirik Mah. 372. Sok. No:8', 'Bornova', 'İzmir',
     'Bornova', 'İzmir', 'Turkey', '35100', 7, 1, 'hospital', pg_temp.account('zeynep'), pg_temp.account('tech3'),
     38.46205, 27.21837, pg_temp.seed_now() - interval '120 days', 'manual', 0.88, '372. Sok. No:8, Bornova/İzmir', true, true,
     'active', 'BKM-0007', NULL, NULL, pg_temp.seed_now() - interval '240 days', pg_temp.seed_now() - interval '60 days'),
    ('b0000000-0000-4000-8000-000000000008', 'Nilüfer Park AVM', 'Beşevler Mah. İzmir Yolu Cad. No:66', 'Nilüfer', 'Bursa',
     'Nilüfer', 'Bursa', 'Turkey', '16110', 4, 1, 'mall', pg_temp.account('kemal'), pg_temp.account('tech2'), 40.21583,
     28.98226, pg_temp.seed_now() - interval '60 days', 'manual', 0.9, 'İzmir Yolu Cad. No:66, Nilüfer/Bursa', true, true, 'active',
     'BKM-0008', '3210987654', 'Beşiktaş', pg_temp.seed_now() - interval '420 days', pg_temp.seed_now() - interval '15 days'),
    ('b0000000-0000-4000-8000-000000000009', 'Lara Palmiye Otel', 'Güzeloba Mah. Lara Cad. No:210', 'Muratpaşa', 'Antalya',
     'Muratpaşa', 'Antalya', 'Turkey', '07230', 9, 1, 'hotel', pg_temp.account('kemal'), pg_temp.account('tech3'),
     36.85476, 30.77124, pg_temp.seed_now() - interval '30 days', 'manual', 0.85, 'Lara Cad. No:210, Muratpaşa/Antalya', false, true,
     'active', 'BKM-0009', '3210987654', 'Beşiktaş', pg_temp.seed_now() - interval '90 days', pg_temp.seed_now() - interval '25 days'),
    ('b0000000-0000-4000-8000-000000000010', 'Eski Çarşı Hanı', 'Nalbantoğlu Mah. Uzunçarşı Cad. No:12', 'Osmangazi',
     'Bursa', 'Osmangazi', 'Bursa', 'Turkey', '16010', 3, 1, 'other', pg_temp.account('kemal'), NULL, 40.18393,
     29.06241, NULL, NULL, NULL, NULL, false, false, 'inactive', 'BKM-0010', NULL, NULL, pg_temp.seed_now() - interval '800 days',
     pg_temp.seed_now() - interval '45 days');

UPDATE public.buildings SET deactivation_date = pg_temp.seed_now() - interval '45 days',
    deactivation_reason = 'Bina yıkılıp yeniden yapılacak; sözleşme sona erdi.'
WHERE id = 'b0000000-0000-4000-8000-000000000010';

-- provinces and districts as the province list writes them: Turkish capitals
-- (letter by letter, whatever the database's locale makes of upper())
UPDATE public.buildings SET
    province = translate(province, 'abcçdefgğhıijklmnoöprsştuüvyzqwx', 'ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZQWX'),
    district = translate(district, 'abcçdefgğhıijklmnoöprsştuüvyzqwx', 'ABCÇDEFGĞHIİJKLMNOÖPRSŞTUÜVYZQWX');

-- blocks ----------------------------------------------------------------------
INSERT INTO public.blocks (id, building_id, name, description, floor_count, include_in_maintenance, is_in_maintenance,
    is_active, created_at)
VALUES
    ('c0000000-0000-4000-8000-000000000001', 'b0000000-0000-4000-8000-000000000001', 'A Blok', 'Deniz tarafı', 8, true, true, true, pg_temp.seed_now() - interval '400 days'),
    ('c0000000-0000-4000-8000-000000000002', 'b0000000-0000-4000-8000-000000000001', 'B Blok', 'Cadde tarafı', 8, true, true, true, pg_temp.seed_now() - interval '400 days'),
    ('c0000000-0000-4000-8000-000000000003', 'b0000000-0000-4000-8000-000000000004', 'A Blok', NULL, 12, true, true, true, pg_temp.seed_now() - interval '500 days'),
    ('c0000000-0000-4000-8000-000000000004', 'b0000000-0000-4000-8000-000000000004', 'B Blok', NULL, 12, true, true, true, pg_temp.seed_now() - interval '500 days'),
    ('c0000000-0000-4000-8000-000000000005', 'b0000000-0000-4000-8000-000000000004', 'C Blok', 'Bakım dışı (boş)', 10, false, false, true, pg_temp.seed_now() - interval '500 days'),
    ('c0000000-0000-4000-8000-000000000006', 'b0000000-0000-4000-8000-000000000006', 'Kule 1', NULL, 18, true, true, true, pg_temp.seed_now() - interval '700 days'),
    ('c0000000-0000-4000-8000-000000000007', 'b0000000-0000-4000-8000-000000000006', 'Kule 2', NULL, 18, true, true, true, pg_temp.seed_now() - interval '700 days');

-- elevators: every type and every label colour ----------------------------------
INSERT INTO public.elevators (id, building_id, block_id, technician_id, serial_number, manufacturer, model, custom_label,
    name, elevator_type, label_color, capacity_kg, capacity_persons, floors_served, monthly_maintenance_fee,
    include_in_maintenance, include_vat, has_warranty, warranty_end_date, status, needs_maintenance,
    last_maintenance_date, last_inspection_date, installation_date, installed_date, contract_start_date,
    contract_end_date, location_in_building, maintenance_months, technical_specifications, notes, created_at)
VALUES
    ('E-000000101', 'b0000000-0000-4000-8000-000000000001', 'c0000000-0000-4000-8000-000000000001', pg_temp.account('tech1'),
     'KON-2016-44781', 'Kone', 'MonoSpace 500', 'Moda A-1', 'Moda A-1', 'passenger', 'green', 630, 8, 8, 2750,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '12 days', pg_temp.seed_now() - interval '150 days',
     pg_temp.seed_now() - interval '9 years', pg_temp.seed_now() - interval '9 years', pg_temp.seed_now() - interval '300 days', pg_temp.seed_now() + interval '65 days',
     'Ana giriş', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.0, "hasGear": false, "ropeSize": "8 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '400 days'),
    ('E-000000102', 'b0000000-0000-4000-8000-000000000001', 'c0000000-0000-4000-8000-000000000002', pg_temp.account('tech1'),
     'OTS-2018-10223', 'Otis', 'Gen2 Life', 'Moda B-1', 'Moda B-1', 'residential', 'blue', 480, 6, 8, 2500,
     true, true, true, pg_temp.seed_now() + interval '200 days', 'active', false, pg_temp.seed_now() - interval '40 days', pg_temp.seed_now() - interval '150 days',
     pg_temp.seed_now() - interval '7 years', pg_temp.seed_now() - interval '7 years', pg_temp.seed_now() - interval '300 days', pg_temp.seed_now() + interval '65 days',
     'Arka giriş', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.0, "hasGear": true, "ropeSize": "10 mm", "hasMotor": true}',
     'Kapı kilidi değiştirildi.', pg_temp.seed_now() - interval '400 days'),
    ('E-000000103', 'b0000000-0000-4000-8000-000000000001', 'c0000000-0000-4000-8000-000000000002', pg_temp.account('tech1'),
     'SCH-2015-00871', 'Schindler', '3300', 'Moda B-Yük', 'Moda B-Yük', 'freight', 'yellow', 1000, 13, 8, 3100,
     true, true, false, NULL, 'active', true, pg_temp.seed_now() - interval '70 days', pg_temp.seed_now() - interval '330 days',
     pg_temp.seed_now() - interval '10 years', pg_temp.seed_now() - interval '10 years', pg_temp.seed_now() - interval '300 days', pg_temp.seed_now() + interval '65 days',
     'Otopark', pg_temp.every_other_month(false), '{"speed": 0.63, "hasGear": true, "ropeSize": "12 mm", "hasMotor": true}',
     'Sarı etiket: eksikler giderilene kadar periyodik bakım dışı.', pg_temp.seed_now() - interval '400 days'),
    ('E-000000104', 'b0000000-0000-4000-8000-000000000002', NULL, pg_temp.account('tech1'),
     'ARK-2012-55012', 'Arkel', 'ARL-500', 'Bağdat-1', 'Bağdat-1', 'hydraulic', 'red', 400, 5, 6, 1900,
     true, false, false, NULL, 'outOfService', true, pg_temp.seed_now() - interval '95 days', pg_temp.seed_now() - interval '400 days',
     pg_temp.seed_now() - interval '13 years', pg_temp.seed_now() - interval '13 years', pg_temp.seed_now() - interval '760 days', pg_temp.seed_now() - interval '35 days',
     'Merdiven yanı', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 0.5, "hasGear": false, "ropeSize": "", "hasMotor": true}',
     'Kırmızı etiket: kullanıma kapalı, piston sızıntısı.', pg_temp.seed_now() - interval '380 days'),
    ('E-000000105', 'b0000000-0000-4000-8000-000000000003', NULL, pg_temp.account('tech2'),
     'KON-2021-90311', 'Kone', 'MiniSpace', 'Levent Panorama', 'Levent Panorama', 'panoramic', 'green', 1275, 17, 24, 6800,
     true, true, true, pg_temp.seed_now() + interval '500 days', 'active', false, pg_temp.seed_now() - interval '6 days', pg_temp.seed_now() - interval '60 days',
     pg_temp.seed_now() - interval '3 years', pg_temp.seed_now() - interval '3 years', pg_temp.seed_now() - interval '10 days', pg_temp.seed_now() + interval '355 days',
     'Atrium', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 2.5, "hasGear": false, "ropeSize": "13 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '150 days'),
    ('E-000000106', 'b0000000-0000-4000-8000-000000000003', NULL, pg_temp.account('tech2'),
     'OTS-2021-70145', 'Otis', 'SkyRise', 'Levent Servis', 'Levent Servis', 'service', 'blue', 1600, 21, 24, 5200,
     true, true, true, pg_temp.seed_now() + interval '500 days', 'active', false, pg_temp.seed_now() - interval '6 days', pg_temp.seed_now() - interval '60 days',
     pg_temp.seed_now() - interval '3 years', pg_temp.seed_now() - interval '3 years', pg_temp.seed_now() - interval '10 days', pg_temp.seed_now() + interval '355 days',
     'Servis koridoru', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 2.0, "hasGear": false, "ropeSize": "13 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '150 days'),
    ('E-000000107', 'b0000000-0000-4000-8000-000000000003', NULL, pg_temp.account('tech2'),
     'MTS-2021-00412', 'Mitsubishi', 'Dumbwaiter DW-100', 'Levent Yemek', 'Levent Yemek', 'dumbwaiter', 'green', 100, 0, 3, 900,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '36 days', NULL,
     pg_temp.seed_now() - interval '3 years', pg_temp.seed_now() - interval '3 years', pg_temp.seed_now() - interval '10 days', pg_temp.seed_now() + interval '355 days',
     'Mutfak', pg_temp.every_other_month(true), '{"speed": 0.3, "hasGear": true, "ropeSize": "6 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '150 days'),
    ('E-000000108', 'b0000000-0000-4000-8000-000000000004', 'c0000000-0000-4000-8000-000000000003', pg_temp.account('tech2'),
     'ALP-2014-20331', 'Alp Asansör', 'ALP-M8', 'Çankaya A-1', 'Çankaya A-1', 'passenger', 'blue', 630, 8, 12, 2400,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '3 days', pg_temp.seed_now() - interval '200 days',
     pg_temp.seed_now() - interval '11 years', pg_temp.seed_now() - interval '11 years', pg_temp.seed_now() - interval '345 days', pg_temp.seed_now() + interval '20 days',
     NULL, '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.6, "hasGear": false, "ropeSize": "10 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '500 days'),
    ('E-000000109', 'b0000000-0000-4000-8000-000000000004', 'c0000000-0000-4000-8000-000000000004', pg_temp.account('tech2'),
     'ALP-2014-20332', 'Alp Asansör', 'ALP-M8', 'Çankaya B-1', 'Çankaya B-1', 'residential', 'green', 630, 8, 12, 2400,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '33 days', pg_temp.seed_now() - interval '200 days',
     pg_temp.seed_now() - interval '11 years', pg_temp.seed_now() - interval '11 years', pg_temp.seed_now() - interval '345 days', pg_temp.seed_now() + interval '20 days',
     NULL, '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.6, "hasGear": false, "ropeSize": "10 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '500 days'),
    ('E-000000110', 'b0000000-0000-4000-8000-000000000004', 'c0000000-0000-4000-8000-000000000005', NULL,
     'ALP-2014-20333', 'Alp Asansör', 'ALP-M8', 'Çankaya C-1', 'Çankaya C-1', 'other', 'yellow', 630, 8, 10, 0,
     false, false, false, NULL, 'active', false, pg_temp.seed_now() - interval '400 days', pg_temp.seed_now() - interval '400 days',
     pg_temp.seed_now() - interval '11 years', pg_temp.seed_now() - interval '11 years', pg_temp.seed_now() - interval '345 days', pg_temp.seed_now() + interval '20 days',
     NULL, NULL, '{"speed": 1.0, "hasGear": false, "ropeSize": "10 mm", "hasMotor": true}',
     'Blok boş; bakıma alınmadı.', pg_temp.seed_now() - interval '500 days'),
    ('E-000000111', 'b0000000-0000-4000-8000-000000000005', NULL, pg_temp.account('tech2'),
     'SCH-2023-31177', 'Schindler', '5500', 'Kızılay-1', 'Kızılay-1', 'passenger', 'green', 1000, 13, 15, 4200,
     true, true, true, pg_temp.seed_now() + interval '40 days', 'active', false, NULL, NULL,
     pg_temp.seed_now() - interval '1 year', pg_temp.seed_now() - interval '1 year', NULL, NULL,
     'Lobi', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.75, "hasGear": false, "ropeSize": "11 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '40 days'),
    ('E-000000112', 'b0000000-0000-4000-8000-000000000006', 'c0000000-0000-4000-8000-000000000006', pg_temp.account('tech3'),
     'THY-2019-61203', 'Thyssenkrupp', 'Evolution', 'Kule 1-A', 'Kule 1-A', 'passenger', 'green', 800, 10, 18, 3600,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '9 days', pg_temp.seed_now() - interval '100 days',
     pg_temp.seed_now() - interval '6 years', pg_temp.seed_now() - interval '6 years', pg_temp.seed_now() - interval '20 days', pg_temp.seed_now() + interval '345 days',
     NULL, '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 2.0, "hasGear": false, "ropeSize": "12 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '700 days'),
    ('E-000000113', 'b0000000-0000-4000-8000-000000000006', 'c0000000-0000-4000-8000-000000000007', pg_temp.account('tech3'),
     'THY-2019-61204', 'Thyssenkrupp', 'Evolution', 'Kule 2-A', 'Kule 2-A', 'residential', 'red', 800, 10, 18, 3600,
     true, true, false, NULL, 'outOfService', true, pg_temp.seed_now() - interval '45 days', pg_temp.seed_now() - interval '100 days',
     pg_temp.seed_now() - interval '6 years', pg_temp.seed_now() - interval '6 years', pg_temp.seed_now() - interval '20 days', pg_temp.seed_now() + interval '345 days',
     NULL, '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 2.0, "hasGear": false, "ropeSize": "12 mm", "hasMotor": true}',
     'Kırmızı etiket: fren balatası değişimi bekleniyor.', pg_temp.seed_now() - interval '700 days'),
    ('E-000000114', 'b0000000-0000-4000-8000-000000000007', NULL, pg_temp.account('tech3'),
     'KON-2017-33210', 'Kone', 'TranSys', 'Hastane Sedye', 'Hastane Sedye', 'hospital', 'blue', 1600, 21, 7, 4800,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '14 days', pg_temp.seed_now() - interval '90 days',
     pg_temp.seed_now() - interval '8 years', pg_temp.seed_now() - interval '8 years', pg_temp.seed_now() - interval '100 days', pg_temp.seed_now() + interval '265 days',
     'Acil servis', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.0, "hasGear": true, "ropeSize": "13 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '240 days'),
    ('E-000000115', 'b0000000-0000-4000-8000-000000000008', NULL, pg_temp.account('tech2'),
     'OTS-2020-88120', 'Otis', 'Gen2 Premier', 'AVM Panorama', 'AVM Panorama', 'panoramic', 'yellow', 1000, 13, 4, 3900,
     true, true, false, NULL, 'active', true, pg_temp.seed_now() - interval '50 days', pg_temp.seed_now() - interval '340 days',
     pg_temp.seed_now() - interval '4 years', pg_temp.seed_now() - interval '4 years', pg_temp.seed_now() - interval '60 days', pg_temp.seed_now() + interval '305 days',
     'Orta avlu', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 1.0, "hasGear": false, "ropeSize": "10 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '420 days'),
    ('E-000000116', 'b0000000-0000-4000-8000-000000000008', NULL, pg_temp.account('tech2'),
     'OTS-2020-88121', 'Otis', 'Gen2 Cargo', 'AVM Yük', 'AVM Yük', 'freight', 'green', 2000, 26, 4, 4100,
     true, true, false, NULL, 'active', false, pg_temp.seed_now() - interval '20 days', pg_temp.seed_now() - interval '160 days',
     pg_temp.seed_now() - interval '4 years', pg_temp.seed_now() - interval '4 years', pg_temp.seed_now() - interval '60 days', pg_temp.seed_now() + interval '305 days',
     'Yükleme rampası', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 0.5, "hasGear": true, "ropeSize": "16 mm", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '420 days'),
    ('E-000000117', 'b0000000-0000-4000-8000-000000000009', NULL, pg_temp.account('tech3'),
     'ARK-2022-70007', 'Arkel', 'ARL-700', 'Otel Lobi', 'Otel Lobi', 'hydraulic', 'green', 630, 8, 9, 3300,
     true, true, true, pg_temp.seed_now() + interval '250 days', 'active', false, pg_temp.seed_now() - interval '25 days', pg_temp.seed_now() - interval '25 days',
     pg_temp.seed_now() - interval '2 years', pg_temp.seed_now() - interval '2 years', pg_temp.seed_now() - interval '90 days', pg_temp.seed_now() + interval '275 days',
     'Lobi', '{1,2,3,4,5,6,7,8,9,10,11,12}', '{"speed": 0.63, "hasGear": false, "ropeSize": "", "hasMotor": true}',
     NULL, pg_temp.seed_now() - interval '90 days'),
    ('E-000000118', 'b0000000-0000-4000-8000-000000000010', NULL, NULL,
     'BLM-2004-10011', 'Blain', 'HS-40', 'Han-1', 'Han-1', 'freight', 'red', 500, 6, 3, 0,
     false, false, false, NULL, 'outOfService', false, pg_temp.seed_now() - interval '120 days', pg_temp.seed_now() - interval '500 days',
     pg_temp.seed_now() - interval '21 years', pg_temp.seed_now() - interval '21 years', pg_temp.seed_now() - interval '800 days', pg_temp.seed_now() - interval '45 days',
     NULL, NULL, '{"speed": 0.4, "hasGear": true, "ropeSize": "10 mm", "hasMotor": true}',
     'Bina pasif.', pg_temp.seed_now() - interval '800 days');

-- names and places the program reads beside each elevator
UPDATE public.elevators e SET building_name = b.name, province = b.province, district = b.district,
    address = b.address, building_address = b.address, elevator_code = 'ASN-' || substr(e.id, 3),
    is_active = b.is_active, manager_name = m.name, manager_contact = m.phone
FROM public.buildings b LEFT JOIN public.profiles m ON m.id = b.manager_id
WHERE b.id = e.building_id;
UPDATE public.elevators e SET block_name = k.name FROM public.blocks k WHERE k.id = e.block_id;
UPDATE public.buildings b SET elevator_ids = coalesce((SELECT array_agg(id ORDER BY id) FROM public.elevators e
    WHERE e.building_id = b.id), '{}');

-- who works where
UPDATE public.profiles p SET building_ids = coalesce((SELECT array_agg(b.id::text ORDER BY b.name) FROM public.buildings b
    WHERE b.primary_technician_id = p.id OR b.manager_id = p.id), '{}')
WHERE p.role IN ('technician', 'buildingManager');

-- the month last done is not set here: the maintenances below record it as
-- each completed periodic one is stored, as real work does
INSERT INTO public.periodic_maintenance_configs (elevator_id, is_active, next_generation_date)
SELECT id, include_in_maintenance AND label_color NOT IN ('red', 'yellow'),
    firm.month_end(firm.year_of(pg_temp.seed_now()), firm.month_of(pg_temp.seed_now()))
FROM public.elevators WHERE is_active;

-- contracts: every status --------------------------------------------------------
INSERT INTO public.contracts (id, document_number, title, status, customer_id, building_id, created_by, customer_name,
    building_name, contract_start_date, contract_end_date, monthly_maintenance_fee, has_warranty, warranty_end_date,
    file_path, contract_details, original_contract_id, contract_source, created_at, updated_at)
VALUES
    ('d0000000-0000-4000-8000-000000000001', 'SZL-2025-0101', 'Moda Sitesi Bakım Sözleşmesi', 'active',
     pg_temp.account('ayse'), 'b0000000-0000-4000-8000-000000000001', pg_temp.account('manager'), 'Ayşe Aydın',
     'Moda Sitesi', pg_temp.seed_now() - interval '300 days', pg_temp.seed_now() + interval '65 days', 8350, true, pg_temp.seed_now() + interval '200 days',
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '305 days', pg_temp.seed_now() - interval '300 days'),
    ('d0000000-0000-4000-8000-000000000002', 'SZL-2024-0077', 'Bağdat Apartmanı Bakım Sözleşmesi', 'expired',
     pg_temp.account('ayse'), 'b0000000-0000-4000-8000-000000000002', pg_temp.account('manager'), 'Ayşe Aydın',
     'Bağdat Apartmanı', pg_temp.seed_now() - interval '760 days', pg_temp.seed_now() - interval '35 days', 1900, false, NULL,
     NULL, '{}', NULL, 'import', pg_temp.seed_now() - interval '765 days', pg_temp.seed_now() - interval '34 days'),
    ('d0000000-0000-4000-8000-000000000003', 'SZL-2025-0140', 'Levent Plaza Bakım Sözleşmesi', 'pending_signatures',
     pg_temp.account('kemal'), 'b0000000-0000-4000-8000-000000000003', pg_temp.account('office'), 'Kemal Doğan',
     'Levent Plaza', pg_temp.this_month(interval '10 days'), pg_temp.seed_now() + interval '355 days', 12900, true, pg_temp.seed_now() + interval '500 days',
     NULL, '{}', NULL, 'new', pg_temp.this_month(interval '12 days'), pg_temp.this_month(interval '12 days')),
    ('d0000000-0000-4000-8000-000000000004', 'SZL-2025-0112', 'Çankaya Konutları Bakım Sözleşmesi', 'active',
     pg_temp.account('hasan'), 'b0000000-0000-4000-8000-000000000004', pg_temp.account('manager'), 'Hasan Öztürk',
     'Çankaya Konutları', pg_temp.seed_now() - interval '345 days', pg_temp.seed_now() + interval '20 days', 4800, false, NULL,
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '350 days', pg_temp.seed_now() - interval '345 days'),
    ('d0000000-0000-4000-8000-000000000005', 'SZL-2023-0031', 'Karşıyaka Residence Bakım Sözleşmesi', 'renewed',
     pg_temp.account('zeynep'), 'b0000000-0000-4000-8000-000000000006', pg_temp.account('manager'), 'Zeynep Arslan',
     'Karşıyaka Residence', pg_temp.seed_now() - interval '385 days', pg_temp.seed_now() - interval '20 days', 6600, false, NULL,
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '390 days', pg_temp.seed_now() - interval '20 days'),
    ('d0000000-0000-4000-8000-000000000006', 'SZL-2025-0131', 'Karşıyaka Residence Bakım Sözleşmesi (Yenileme)', 'active',
     pg_temp.account('zeynep'), 'b0000000-0000-4000-8000-000000000006', pg_temp.account('manager'), 'Zeynep Arslan',
     'Karşıyaka Residence', pg_temp.seed_now() - interval '20 days', pg_temp.seed_now() + interval '345 days', 7200, false, NULL,
     NULL, '{}', 'd0000000-0000-4000-8000-000000000005', 'renewal', pg_temp.seed_now() - interval '22 days', pg_temp.seed_now() - interval '20 days'),
    ('d0000000-0000-4000-8000-000000000007', 'SZL-2024-0090', 'Nilüfer Park AVM Bakım Sözleşmesi', 'replaced',
     pg_temp.account('kemal'), 'b0000000-0000-4000-8000-000000000008', pg_temp.account('office'), 'Kemal Doğan',
     'Nilüfer Park AVM', pg_temp.seed_now() - interval '420 days', pg_temp.seed_now() + interval '10 days', 7600, false, NULL,
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '425 days', pg_temp.seed_now() - interval '60 days'),
    ('d0000000-0000-4000-8000-000000000008', 'SZL-2025-0125', 'Nilüfer Park AVM Bakım Sözleşmesi', 'active',
     pg_temp.account('kemal'), 'b0000000-0000-4000-8000-000000000008', pg_temp.account('office'), 'Kemal Doğan',
     'Nilüfer Park AVM', pg_temp.seed_now() - interval '60 days', pg_temp.seed_now() + interval '305 days', 8000, false, NULL,
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '62 days', pg_temp.seed_now() - interval '60 days'),
    ('d0000000-0000-4000-8000-000000000009', 'SZL-2025-0133', 'Lara Palmiye Otel Bakım Sözleşmesi', 'cancelled',
     pg_temp.account('kemal'), 'b0000000-0000-4000-8000-000000000009', pg_temp.account('office'), 'Kemal Doğan',
     'Lara Palmiye Otel', pg_temp.seed_now() - interval '90 days', pg_temp.seed_now() + interval '275 days', 3300, true, pg_temp.seed_now() + interval '250 days',
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '95 days', pg_temp.seed_now() - interval '30 days'),
    ('d0000000-0000-4000-8000-000000000010', 'SZL-2025-0136', 'Bornova Özel Hastanesi Bakım Sözleşmesi', 'active',
     pg_temp.account('zeynep'), 'b0000000-0000-4000-8000-000000000007', pg_temp.account('manager'), 'Zeynep Arslan',
     'Bornova Özel Hastanesi', pg_temp.seed_now() - interval '100 days', pg_temp.seed_now() + interval '265 days', 4800, false, NULL,
     NULL, '{}', NULL, 'new', pg_temp.seed_now() - interval '102 days', pg_temp.seed_now() - interval '100 days');

-- each contract's elevators, and the details the contract screens show
INSERT INTO public.contract_elevator_links (contract_id, elevator_id, status, created_at)
SELECT c.id, e.id, CASE WHEN c.status IN ('active', 'pending_signatures') THEN 'active' ELSE 'inactive' END, c.created_at
FROM public.contracts c JOIN public.elevators e ON e.building_id = c.building_id AND e.include_in_maintenance;

UPDATE public.contracts c SET
    file_path = to_char(c.created_at, 'YYYY-MM') || '/sozlesme_sistem.pdf',
    contract_details = jsonb_build_object(
        'customerInfo', jsonb_build_object('name', p.name, 'fullName', p.name, 'phone', p.phone, 'email', p.email,
            'identityNumber', coalesce(p.identity_number, ''), 'customerCode', p.customer_code,
            'isCompany', p.is_company, 'companyName', p.company_name),
        'buildingInfo', jsonb_build_object('name', b.name, 'address', b.address, 'district', b.district,
            'province', b.province, 'numberOfFloors', b.number_of_floors, 'numberOfBlocks', b.number_of_blocks),
        'elevators', coalesce((SELECT jsonb_agg(jsonb_build_object(
            'id', e.id, 'serial_number', e.serial_number, 'block_name', coalesce(e.block_name, ''),
            'brand', e.manufacturer, 'model', e.model, 'type', e.elevator_type, 'capacity', e.capacity_kg,
            'speed', (e.technical_specifications ->> 'speed')::numeric, 'number_of_stops', e.floors_served,
            'rope_size', e.technical_specifications ->> 'ropeSize',
            'has_gear', (e.technical_specifications ->> 'hasGear')::boolean,
            'has_motor', (e.technical_specifications ->> 'hasMotor')::boolean,
            'monthly_fee', e.monthly_maintenance_fee, 'has_warranty', e.has_warranty,
            'warranty_end_date', e.warranty_end_date, 'include_in_maintenance', e.include_in_maintenance,
            'include_vat', e.include_vat) ORDER BY e.id)
            FROM public.elevators e WHERE e.building_id = c.building_id AND e.include_in_maintenance), '[]'::jsonb),
        'signatures', jsonb_build_object('customerSigned', c.status <> 'pending_signatures',
            'companySigned', c.status <> 'pending_signatures'))
FROM public.profiles p, public.buildings b
WHERE p.id = c.customer_id AND b.id = c.building_id;

INSERT INTO public.contract_changes (contract_id, change_type, change_details, created_by, created_at) VALUES
    ('d0000000-0000-4000-8000-000000000006', 'renewal',
     '{"previousContractId": "d0000000-0000-4000-8000-000000000005", "previousFee": 6600, "newFee": 7200}',
     pg_temp.account('manager'), pg_temp.seed_now() - interval '20 days'),
    ('d0000000-0000-4000-8000-000000000007', 'replaced',
     '{"replacedBy": "d0000000-0000-4000-8000-000000000008", "reason": "Yeni asansör eklendi"}',
     pg_temp.account('office'), pg_temp.seed_now() - interval '60 days'),
    ('d0000000-0000-4000-8000-000000000004', 'date_change',
     '{"reason": "Yönetim kurulu kararı", "oldEndDate": "önceki yıl sonu"}', pg_temp.account('manager'),
     pg_temp.seed_now() - interval '200 days'),
    ('d0000000-0000-4000-8000-000000000009', 'cancelled', '{"reason": "Müşteri otel işletmesini devretti"}',
     pg_temp.account('office'), pg_temp.seed_now() - interval '30 days');

-- maintenances: done, pending, assigned, running and paused ------------------------
-- the monthly maintenances of the last five months, done; a done maintenance is
-- dated the instant it was started, as the program dates it
INSERT INTO public.maintenances (elevator_id, technician_id, technician_name, date, scheduled_date, status,
    maintenance_type, description, checklist, checklist_json, start_time, end_time, notes, next_maintenance_notes,
    is_periodic, maintenance_month, maintenance_year, replaced_parts, customer_rating, building_name, elevator_name,
    created_at, updated_at)
SELECT e.id, e.technician_id, t.name, d.day + interval '9 hours', d.day, 'completed', 'PERIODIC', 'Aylık periyodik bakım',
    c.items, c.items, d.day + interval '9 hours', d.day + interval '9 hours 50 minutes',
    'Tüm kontroller yapıldı.', CASE WHEN e.label_color = 'yellow' THEN 'Halat değişimi planlanmalı.' END,
    true, firm.month_of(d.day), firm.year_of(d.day),
    CASE WHEN m.n = 2 THEN '[{"name": "Kapı kilit kontağı", "quantity": 1, "unit": "ad."}]'::jsonb ELSE '[]'::jsonb END,
    4 + (m.n % 2), e.building_name, e.custom_label, d.day, d.day + interval '10 hours'
FROM public.elevators e
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN generate_series(1, 5) AS m(n)
CROSS JOIN LATERAL (SELECT (date_trunc('month', firm.wall(pg_temp.seed_now())) - make_interval(months => m.n)
    + make_interval(days => 4 + m.n)) AT TIME ZONE firm.zone() AS day) d
CROSS JOIN LATERAL (SELECT '[{"title": "Makine dairesi kontrolü", "is_suitable": true},
    {"title": "Halat ve makara kontrolü", "is_suitable": true},
    {"title": "Kapı kilitleri ve kontakları", "is_suitable": true},
    {"title": "Fren sistemi", "is_suitable": true},
    {"title": "Kabin aydınlatma ve alarm butonu", "is_suitable": true},
    {"title": "Kuyu dibi ve tampon", "is_not_applicable": false, "is_suitable": true}]'::jsonb AS items) c
WHERE e.is_active AND e.include_in_maintenance AND e.created_at < d.day;

-- this month: done for some, running, paused, assigned and still pending for
-- others, each in the firm's month of the seeding however early or late in it
-- the seeding falls: a done visit from 09:00 to 10:00 on the day that many days
-- back but no earlier than the 1st (on the 1st itself as much of that hour as
-- has passed), the others that long before or after the seeding within the month
INSERT INTO public.maintenances (id, elevator_id, technician_id, technician_name, date, scheduled_date, status,
    maintenance_type, description, checklist, checklist_json, start_time, end_time, notes, is_periodic,
    maintenance_month, maintenance_year, current_checklist_state, current_notes, elapsed_time_seconds, last_paused_at,
    paused_checklist_state, building_name, elevator_name, created_at, updated_at)
SELECT ('e0000000-0000-4000-8000-0000000000' || lpad(row_number() OVER (ORDER BY v.elevator)::text, 2, '0'))::uuid,
    v.elevator, e.technician_id, t.name, CASE WHEN v.status = 'completed' THEN d.start ELSE d.day END, d.day,
    v.status, 'PERIODIC', 'Aylık periyodik bakım',
    CASE WHEN v.status = 'completed' THEN items END, CASE WHEN v.status = 'completed' THEN items END,
    CASE WHEN v.status IN ('completed', 'inProgress', 'paused') THEN d.start END,
    CASE WHEN v.status = 'completed' THEN least(d.start + interval '1 hour', pg_temp.seed_now()) END,
    CASE WHEN v.status = 'completed' THEN 'Sorun yok.' END, true,
    firm.month_of(pg_temp.seed_now()), firm.year_of(pg_temp.seed_now()),
    CASE WHEN v.status = 'inProgress' THEN '{"completedItems": ["Makine dairesi kontrolü", "Halat ve makara kontrolü"]}'::jsonb END,
    CASE WHEN v.status IN ('inProgress', 'paused') THEN 'Kabin butonu sert çalışıyor.' END,
    CASE v.status WHEN 'inProgress' THEN least(1260, extract(epoch FROM pg_temp.seed_now() - d.start)::int)
        WHEN 'paused' THEN least(840, extract(epoch FROM d.paused - d.start)::int) END,
    CASE WHEN v.status = 'paused' THEN d.paused END,
    CASE WHEN v.status = 'paused' THEN '{"completedItems": ["Makine dairesi kontrolü"]}'::jsonb END,
    e.building_name, e.custom_label, least(d.day - interval '3 days', pg_temp.seed_now() - interval '1 day'),
    least(greatest(d.day, pg_temp.seed_now() - interval '1 hour'), pg_temp.seed_now())
FROM (VALUES
        ('E-000000101', 'completed', interval '-12 days'),
        ('E-000000105', 'completed', interval '-6 days'),
        ('E-000000106', 'completed', interval '-6 days'),
        ('E-000000108', 'inProgress', interval '-30 minutes'),
        ('E-000000112', 'paused', interval '-3 hours'),
        ('E-000000114', 'assigned', interval '2 days'),
        ('E-000000102', 'scheduled', interval '5 days'),
        ('E-000000109', 'scheduled', interval '7 days'),
        ('E-000000116', 'scheduled', interval '9 days'),
        ('E-000000117', 'canceled', interval '-1 day')) AS v(elevator, status, shift)
CROSS JOIN LATERAL (SELECT pg_temp.seed_now() AS now,
    firm.month_start(firm.year_of(pg_temp.seed_now()), firm.month_of(pg_temp.seed_now())) AS first,
    firm.month_end(firm.year_of(pg_temp.seed_now()), firm.month_of(pg_temp.seed_now())) AS next) mo
CROSS JOIN LATERAL (SELECT CASE
        WHEN v.status = 'completed'
            THEN firm.day_start(greatest(firm.date_of(mo.now + v.shift), firm.date_of(mo.first)))
        WHEN v.shift < interval '0' THEN greatest(mo.first, mo.now + v.shift)
        ELSE least(mo.now + v.shift, mo.now + (mo.next - mo.now) / 2) END AS day) dd
CROSS JOIN LATERAL (SELECT dd.day,
    CASE WHEN v.status = 'completed' THEN greatest(mo.first, least(dd.day + interval '9 hours', mo.now - interval '1 hour'))
         ELSE dd.day END AS start,
    least(mo.now, greatest(dd.day + interval '14 minutes', mo.now - interval '2 hours')) AS paused) d
JOIN public.elevators e ON e.id = v.elevator
JOIN public.profiles t ON t.id = e.technician_id
CROSS JOIN (SELECT '[{"title": "Makine dairesi kontrolü", "is_suitable": true},
    {"title": "Kapı kilitleri ve kontakları", "is_suitable": true},
    {"title": "Fren sistemi", "is_suitable": true}]'::jsonb AS items) c;

UPDATE public.elevators e SET
    last_maintenance_date = (SELECT max(m.end_time) FROM public.maintenances m
        WHERE m.elevator_id = e.id AND m.status = 'completed'),
    maintenance_ids = coalesce((SELECT array_agg(m.id::text ORDER BY m.date) FROM public.maintenances m
        WHERE m.elevator_id = e.id), '{}');

-- issues: every status ----------------------------------------------------------------
INSERT INTO public.issues (id, elevator_id, building_name, title, description, technician_id, technician_name,
    building_manager_id, detected_by, is_urgent, severity, fault_category, status, is_archived, reported_at, start_time,
    end_time, resolved_at, estimated_time_hours, resolution_notes, labor_cost, parts_cost, total_cost,
    replaced_parts_notes, payment_status, manager_remarks, is_manager_approved, manager_approval_date,
    current_notes, elapsed_time_seconds, last_paused_at, checklist_items, created_at, updated_at)
VALUES
    ('f0000000-0000-4000-8000-000000000001', 'E-000000113', 'Karşıyaka Residence', 'Asansör katlar arasında kaldı',
     'Kule 2 asansörü 9. ile 10. kat arasında durdu, içeride kimse yoktu.', pg_temp.account('tech3'), 'Burak Şahin',
     pg_temp.account('zeynep'), 'customer', true, 'critical', 'Mekanik', 'reported', false, pg_temp.seed_now() - interval '2 hours',
     NULL, NULL, NULL, 3, NULL, NULL, NULL, NULL, NULL, NULL, NULL, false, NULL, NULL, NULL, NULL, NULL,
     pg_temp.seed_now() - interval '2 hours', pg_temp.seed_now() - interval '2 hours'),
    ('f0000000-0000-4000-8000-000000000002', 'E-000000103', 'Moda Sitesi', 'Kapı geç kapanıyor',
     'Otopark katında kabin kapısı 10 saniyeden geç kapanıyor.', pg_temp.account('tech1'), 'Ahmet Kaya',
     pg_temp.account('ayse'), 'technician', false, 'medium', 'Kapı', 'inProgress', false, pg_temp.seed_now() - interval '1 day',
     pg_temp.seed_now() - interval '3 hours', NULL, NULL, 2, NULL, NULL, NULL, NULL, NULL, NULL, NULL, false, NULL,
     'Kapı operatörü ayarlanıyor.', 1800, NULL,
     '[{"title": "Kapı operatörü", "is_suitable": false}, {"title": "Kapı fotoseli", "is_suitable": true}]',
     pg_temp.seed_now() - interval '1 day', pg_temp.seed_now() - interval '3 hours'),
    ('f0000000-0000-4000-8000-000000000003', 'E-000000115', 'Nilüfer Park AVM', 'Kabin aydınlatması yanmıyor',
     'Panoramik asansörün kabin aydınlatmasının yarısı çalışmıyor.', pg_temp.account('tech2'), 'Mehmet Çelik',
     pg_temp.account('kemal'), 'customer', false, 'low', 'Elektrik', 'paused', false, pg_temp.seed_now() - interval '3 days',
     pg_temp.seed_now() - interval '2 days', NULL, NULL, 1, NULL, NULL, NULL, NULL, NULL, NULL, NULL, false, NULL,
     'LED sürücü sipariş edildi.', 2400, pg_temp.seed_now() - interval '2 days', NULL,
     pg_temp.seed_now() - interval '3 days', pg_temp.seed_now() - interval '2 days'),
    ('f0000000-0000-4000-8000-000000000004', 'E-000000104', 'Bağdat Apartmanı', 'Hidrolik yağ sızıntısı',
     'Piston contasından yağ sızıyor; asansör kullanıma kapatıldı.', pg_temp.account('tech1'), 'Ahmet Kaya',
     pg_temp.account('ayse'), 'technician', true, 'high', 'Hidrolik', 'PendingApproval', false, pg_temp.seed_now() - interval '8 days',
     pg_temp.seed_now() - interval '7 days', pg_temp.seed_now() - interval '6 days', NULL, 6, 'Piston contası ve hortum değiştirildi.', 1500, 2750,
     4250, '[{"name": "Piston contası", "quantity": 1, "unit": "takım"}, {"name": "Hidrolik hortum", "quantity": 2, "unit": "ad."}]',
     'unpaid', NULL, false, NULL, NULL, NULL, NULL, NULL, pg_temp.seed_now() - interval '8 days', pg_temp.seed_now() - interval '6 days'),
    ('f0000000-0000-4000-8000-000000000005', 'E-000000108', 'Çankaya Konutları', 'Butonlar yanıt vermiyor',
     'Zemin kat çağrı butonu basılınca yanmıyor.', pg_temp.account('tech2'), 'Mehmet Çelik', pg_temp.account('hasan'),
     'customer', false, 'medium', 'Elektrik', 'resolved', false, pg_temp.seed_now() - interval '20 days', pg_temp.seed_now() - interval '19 days',
     pg_temp.seed_now() - interval '19 days' + interval '2 hours', pg_temp.seed_now() - interval '19 days' + interval '2 hours', 1,
     'Buton kartı değiştirildi.', 600, 450, 1050, '[{"name": "Çağrı butonu kartı", "quantity": 1, "unit": "ad."}]',
     'paid', 'Zamanında çözüldü, teşekkürler.', true, pg_temp.seed_now() - interval '18 days', NULL, NULL, NULL, NULL,
     pg_temp.seed_now() - interval '20 days', pg_temp.seed_now() - interval '18 days'),
    ('f0000000-0000-4000-8000-000000000006', 'E-000000114', 'Bornova Özel Hastanesi', 'Acil durum alarmı arızalı',
     'Kabin içi alarm butonu sesli uyarı vermiyor.', pg_temp.account('tech3'), 'Burak Şahin', pg_temp.account('zeynep'),
     'technician', true, 'high', 'Güvenlik', 'resolved', true, pg_temp.seed_now() - interval '65 days', pg_temp.seed_now() - interval '64 days',
     pg_temp.seed_now() - interval '64 days' + interval '1 hour', pg_temp.seed_now() - interval '64 days' + interval '1 hour', 1,
     'Alarm sireni yenilendi.', 400, 0, 400, NULL, 'free', 'Garanti kapsamında.', true, pg_temp.seed_now() - interval '63 days',
     NULL, NULL, NULL, NULL, pg_temp.seed_now() - interval '65 days', pg_temp.seed_now() - interval '63 days'),
    ('f0000000-0000-4000-8000-000000000007', 'E-000000116', 'Nilüfer Park AVM', 'Aşırı gürültü',
     'Yük asansörü hareket ederken makine dairesinden yüksek ses geliyor.', NULL, NULL, pg_temp.account('kemal'),
     'customer', false, 'medium', 'Mekanik', 'reported', false, pg_temp.seed_now() - interval '5 hours', NULL, NULL, NULL, NULL,
     NULL, NULL, NULL, NULL, NULL, NULL, NULL, false, NULL, NULL, NULL, NULL, NULL,
     pg_temp.seed_now() - interval '5 hours', pg_temp.seed_now() - interval '5 hours');

-- issues found during the maintenances, and issues that belong together
INSERT INTO public.issue_maintenance_links (issue_id, maintenance_id, link_type, status, created_by, created_at)
SELECT 'f0000000-0000-4000-8000-000000000002', m.id, 'issue_detected', 'pending', pg_temp.account('tech1'),
    pg_temp.seed_now() - interval '1 day'
FROM public.maintenances m WHERE m.elevator_id = 'E-000000103' ORDER BY m.date DESC LIMIT 1;
UPDATE public.issues i SET detected_during_maintenance_id = l.maintenance_id
FROM public.issue_maintenance_links l WHERE l.issue_id = i.id;
INSERT INTO public.related_issues (issue_id, related_issue_id, relationship_type, notes, created_by) VALUES
    ('f0000000-0000-4000-8000-000000000003', 'f0000000-0000-4000-8000-000000000007', 'same_building',
     'Aynı AVM, aynı hafta.', pg_temp.account('tech2'));
INSERT INTO public.replaced_parts (issue_id, name, quantity, unit, unit_price, is_free) VALUES
    ('f0000000-0000-4000-8000-000000000004', 'Piston contası', 1, 'takım', 1750, false),
    ('f0000000-0000-4000-8000-000000000004', 'Hidrolik hortum', 2, 'ad.', 500, false),
    ('f0000000-0000-4000-8000-000000000005', 'Çağrı butonu kartı', 1, 'ad.', 450, false);
UPDATE public.elevators e SET issue_ids = coalesce((SELECT array_agg(i.id::text) FROM public.issues i
    WHERE i.elevator_id = e.id), '{}');

-- technicians' notes and agenda ----------------------------------------------------------
INSERT INTO public.technician_notes (technician_id, title, content, note_type, priority, category, building_id,
    elevator_id, issue_id, is_completed, completed_at, due_date, reminder_datetime, add_to_agenda, scheduled_date,
    start_time, end_time, is_all_day, agenda_status, assigned_by, created_by, created_at, updated_at)
VALUES
    (pg_temp.account('tech1'), 'Moda B-Yük halatları', 'Halatlarda aşınma var; bir sonraki bakımda ölçülecek.',
     'personal', 'high', 'elevator', 'b0000000-0000-4000-8000-000000000001', 'E-000000103', NULL, false, NULL,
     pg_temp.seed_now() + interval '10 days', pg_temp.seed_now() + interval '9 days', true, firm.date_of(pg_temp.seed_now() + interval '10 days'), '10:00', '11:00',
     false, 'scheduled', NULL, pg_temp.account('tech1'), pg_temp.seed_now() - interval '5 days', pg_temp.seed_now() - interval '5 days'),
    (pg_temp.account('tech1'), 'Bağdat-1 piston işi', 'Yönetici onayı bekleniyor; onay gelince asansör açılacak.',
     'manager_assigned', 'urgent', 'issue', 'b0000000-0000-4000-8000-000000000002', 'E-000000104',
     'f0000000-0000-4000-8000-000000000004', false, NULL, pg_temp.seed_now() + interval '1 day', NULL, true,
     firm.date_of(pg_temp.seed_now() + interval '1 day'), '14:00', '16:00', false, 'scheduled', pg_temp.account('manager'),
     pg_temp.account('manager'), pg_temp.seed_now() - interval '6 days', pg_temp.seed_now() - interval '6 days'),
    (pg_temp.account('tech2'), 'Kızılay-1 ilk bakım', 'Yeni bina: ilk periyodik bakım planlanacak.',
     'system_generated', 'medium', 'maintenance', 'b0000000-0000-4000-8000-000000000005', 'E-000000111', NULL, false,
     NULL, pg_temp.seed_now() + interval '4 days', NULL, true, firm.date_of(pg_temp.seed_now() + interval '4 days'), NULL, NULL, true, 'scheduled',
     NULL, NULL, pg_temp.seed_now() - interval '2 days', pg_temp.seed_now() - interval '2 days'),
    (pg_temp.account('tech2'), 'Buton kartı stoku', 'Depoya iki adet çağrı butonu kartı eklendi.', 'personal', 'low',
     'general', NULL, NULL, NULL, true, pg_temp.seed_now() - interval '15 days', NULL, NULL, false, NULL, NULL, NULL, false,
     'completed', NULL, pg_temp.account('tech2'), pg_temp.seed_now() - interval '18 days', pg_temp.seed_now() - interval '15 days'),
    (pg_temp.account('tech3'), 'Kule 2 fren balatası', 'Parça geldiğinde müşteriye haber verilecek.', 'personal',
     'high', 'customer', 'b0000000-0000-4000-8000-000000000006', 'E-000000113', 'f0000000-0000-4000-8000-000000000001',
     false, NULL, pg_temp.seed_now() + interval '2 days', pg_temp.seed_now() + interval '1 day', true, firm.date_of(pg_temp.seed_now() + interval '2 days'), '09:00',
     '12:00', false, 'in_progress', NULL, pg_temp.account('tech3'), pg_temp.seed_now() - interval '1 day', pg_temp.seed_now() - interval '1 hour');

-- notifications ------------------------------------------------------------------------------
INSERT INTO public.notifications (user_id, type, title, message, is_read, category, priority, related_id, related_type,
    related_data, created_at, updated_at)
VALUES
    (pg_temp.account('manager'), 'newIssueAssigned', 'Yeni arıza bildirimi',
     'Karşıyaka Residence Kule 2-A: Asansör katlar arasında kaldı.', false, 'issue', 'high',
     'f0000000-0000-4000-8000-000000000001', 'issue', NULL, pg_temp.seed_now() - interval '2 hours', pg_temp.seed_now() - interval '2 hours'),
    (pg_temp.account('manager'), 'contractExpiringSoon', 'Sözleşme bitiyor',
     'Çankaya Konutları sözleşmesinin bitmesine 20 gün kaldı.', false, 'contract', 'medium',
     'd0000000-0000-4000-8000-000000000004', 'contract', NULL, pg_temp.seed_now() - interval '1 day', pg_temp.seed_now() - interval '1 day'),
    (pg_temp.account('manager'), 'contractExpired', 'Sözleşme süresi doldu',
     'Bağdat Apartmanı sözleşmesinin süresi doldu.', true, 'contract', 'high', 'd0000000-0000-4000-8000-000000000002',
     'contract', NULL, pg_temp.seed_now() - interval '34 days', pg_temp.seed_now() - interval '30 days'),
    (pg_temp.account('manager'), 'maintenanceCompleted', 'Bakım tamamlandı', 'Levent Plaza: 2 asansörün bakımı bitti.',
     true, 'maintenance', 'low', NULL, 'maintenance', NULL,
     (SELECT max(end_time) FROM public.maintenances WHERE elevator_id IN ('E-000000105', 'E-000000106')),
     (SELECT max(end_time) FROM public.maintenances WHERE elevator_id IN ('E-000000105', 'E-000000106'))),
    (pg_temp.account('office'), 'issueStatusChanged', 'Arıza onay bekliyor',
     'Bağdat-1 hidrolik yağ sızıntısının çözümü onay bekliyor.', false, 'issue', 'high',
     'f0000000-0000-4000-8000-000000000004', 'issue', NULL, pg_temp.seed_now() - interval '6 days', pg_temp.seed_now() - interval '6 days'),
    (pg_temp.account('tech1'), 'newIssueAssigned', 'Size yeni arıza atandı', 'Moda Sitesi: Kapı geç kapanıyor.', false,
     'issue', 'medium', 'f0000000-0000-4000-8000-000000000002', 'issue',
     jsonb_build_object('assigned_by', pg_temp.account('manager')), pg_temp.seed_now() - interval '1 day', pg_temp.seed_now() - interval '1 day'),
    (pg_temp.account('tech1'), 'maintenanceReminder', 'Bakım hatırlatması', 'Moda B-1 bakımı 5 gün sonra.', false,
     'maintenance', 'low', NULL, 'maintenance', NULL, pg_temp.seed_now() - interval '3 hours', pg_temp.seed_now() - interval '3 hours'),
    (pg_temp.account('tech2'), 'maintenanceScheduled', 'Bakım planlandı', 'Çankaya B-1 bakımı bu ay planlandı.', false,
     'maintenance', 'low', NULL, 'maintenance', NULL, pg_temp.seed_now() - interval '2 days', pg_temp.seed_now() - interval '2 days'),
    (pg_temp.account('tech3'), 'newIssueAssigned', 'Acil arıza', 'Karşıyaka Residence Kule 2-A katlar arasında kaldı.',
     false, 'issue', 'high', 'f0000000-0000-4000-8000-000000000001', 'issue', NULL, pg_temp.seed_now() - interval '2 hours',
     pg_temp.seed_now() - interval '2 hours'),
    (pg_temp.account('ayse'), 'issueStatusChanged', 'Arızanız ele alınıyor', 'Moda B-Yük kapı arızası üzerinde çalışılıyor.',
     false, 'issue', 'medium', 'f0000000-0000-4000-8000-000000000002', 'issue', NULL, pg_temp.seed_now() - interval '3 hours',
     pg_temp.seed_now() - interval '3 hours'),
    (pg_temp.account('ayse'), 'contractExpired', 'Sözleşmenizin süresi doldu',
     'Bağdat Apartmanı bakım sözleşmesinin süresi doldu. Yenilemek için bize ulaşın.', true, 'contract', 'high',
     'd0000000-0000-4000-8000-000000000002', 'contract', NULL, pg_temp.seed_now() - interval '34 days', pg_temp.seed_now() - interval '33 days'),
    (pg_temp.account('hasan'), 'contractExpiringSoon', 'Sözleşmeniz bitmek üzere',
     'Çankaya Konutları bakım sözleşmesinin bitmesine 20 gün kaldı.', false, 'contract', 'medium',
     'd0000000-0000-4000-8000-000000000004', 'contract', NULL, pg_temp.seed_now() - interval '1 day', pg_temp.seed_now() - interval '1 day'),
    (pg_temp.account('zeynep'), 'maintenanceStarted', 'Bakım başladı', 'Kule 1-A bakımı başladı.', true, 'maintenance',
     'low', NULL, 'maintenance', NULL, pg_temp.seed_now() - interval '3 hours', pg_temp.seed_now() - interval '3 hours'),
    (pg_temp.account('kemal'), 'contractCreated', 'Yeni sözleşme', 'Levent Plaza sözleşmesi imzanızı bekliyor.', false,
     'contract', 'medium', 'd0000000-0000-4000-8000-000000000003', 'contract', NULL, pg_temp.seed_now() - interval '12 days',
     pg_temp.seed_now() - interval '12 days');

-- statistics, reports and configuration ------------------------------------------------
INSERT INTO public.entity_status_history (entity_id, entity_type, entity_name, previous_status, new_status,
    previous_is_active, new_is_active, changed_fields, notes, changed_by, changed_at, created_at)
VALUES
    ('b0000000-0000-4000-8000-000000000010', 'building', 'Eski Çarşı Hanı', 'active', 'inactive', true, false,
     '{"is_active": false, "status": "inactive"}', 'Bina yıkılıp yeniden yapılacak.', pg_temp.account('manager'),
     pg_temp.seed_now() - interval '45 days', pg_temp.seed_now() - interval '45 days'),
    ('b0000000-0000-4000-8000-000000000005', 'building', 'Kızılay İş Merkezi', NULL, 'active', false, true,
     '{"is_active": true, "status": "active"}', 'Yeni bina eklendi.', pg_temp.account('office'),
     pg_temp.seed_now() - interval '40 days', pg_temp.seed_now() - interval '40 days'),
    ('E-000000111', 'elevator', 'Kızılay-1', NULL, 'active', false, true, '{"is_active": true}', NULL,
     pg_temp.account('office'), pg_temp.seed_now() - interval '40 days', pg_temp.seed_now() - interval '40 days'),
    ('E-000000113', 'elevator', 'Kule 2-A', 'active', 'outOfService', true, true, '{"status": "outOfService"}',
     'Fren balatası', pg_temp.account('tech3'), pg_temp.seed_now() - interval '2 hours', pg_temp.seed_now() - interval '2 hours');

INSERT INTO public.technician_monthly_reports (technician_id, technician_name, report_year, report_month, report_data)
SELECT p.id, p.name, extract(year FROM d)::int, extract(month FROM d)::int,
    jsonb_build_object(
        'totalMaintenances', (SELECT count(*) FROM public.maintenances m WHERE m.technician_id = p.id
            AND m.status = 'completed' AND date_trunc('month', firm.wall(m.date)) = d),
        'totalIssues', (SELECT count(*) FROM public.issues i WHERE i.technician_id = p.id
            AND date_trunc('month', firm.wall(i.reported_at)) = d),
        'generatedAt', pg_temp.seed_now())
FROM public.profiles p CROSS JOIN (SELECT date_trunc('month', firm.wall(pg_temp.seed_now())) - interval '1 month' AS d) months
WHERE p.role = 'technician';

UPDATE public.company_contact SET phone = '0216 555 12 34', email = 'info@qorin-demo.example.com',
    address = 'Fikirtepe Mah. Mandıra Cad. No:7, Kadıköy/İstanbul', working_hours = 'Hafta içi 08:30-18:00, Cumartesi 09:00-13:00',
    bank_accounts = '[{"bank_name": "Ziraat Bankası", "iban": "TR12 0001 0000 0000 0000 0000 01"},
                      {"bank_name": "İş Bankası", "iban": "TR34 0006 4000 0000 0000 0000 02"}]';

INSERT INTO public.system_configurations (key, value, description) VALUES
    ('qr_location_max_distance_meters', '200', 'QR okutma için binaya en fazla uzaklık (metre)'),
    ('sms_sending_enabled', 'true', 'SMS gönderimi'),
    ('email_sending_enabled', 'false', 'E-posta gönderimi')
ON CONFLICT (key) DO NOTHING;

-- the published release is the program's own version, so the update check at
-- start finds it up to date instead of failing on a missing release
INSERT INTO internal.releases (repository, tag_name, name, body, published_at)
VALUES ('qorin/Qorin-Release', 'v1.0.0', 'Qorin Asansör 1.0.0', 'İlk sürüm', pg_temp.seed_now() - interval '30 days')
ON CONFLICT (repository, tag_name) DO NOTHING;

-- the technicians' last positions, for the map
INSERT INTO public.technician_locations (technician_id, latitude, longitude, accuracy, heading, speed, "timestamp")
VALUES
    (pg_temp.account('tech1'), 40.98402, 29.03011, 12, 90, 0, pg_temp.seed_now() - interval '4 minutes'),
    (pg_temp.account('tech2'), 39.90611, 32.85820, 8, 180, 3.5, pg_temp.seed_now() - interval '9 minutes'),
    (pg_temp.account('tech3'), 38.46011, 27.10202, 15, 0, 0, pg_temp.seed_now() - interval '30 minutes');

-- a conversation of the staff ------------------------------------------------------------
INSERT INTO public.chat_conversations (id, type, name, description, created_by, created_at, updated_at) VALUES
    ('a0000000-0000-4000-8000-000000000001', 'group', 'Saha Ekibi', 'Günlük iş planı', pg_temp.account('manager'),
     pg_temp.seed_now() - interval '30 days', pg_temp.seed_now() - interval '1 hour'),
    ('a0000000-0000-4000-8000-000000000002', 'one_to_one', NULL, NULL, pg_temp.account('manager'),
     pg_temp.seed_now() - interval '10 days', pg_temp.seed_now() - interval '3 hours');
INSERT INTO public.chat_conversation_participants (conversation_id, user_id, role, joined_at, last_read_at, unread_count)
VALUES
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('manager'), 'admin', pg_temp.seed_now() - interval '30 days', pg_temp.seed_now() - interval '1 hour', 0),
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('tech1'), 'member', pg_temp.seed_now() - interval '30 days', pg_temp.seed_now() - interval '2 hours', 1),
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('tech2'), 'member', pg_temp.seed_now() - interval '30 days', pg_temp.seed_now() - interval '1 day', 2),
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('tech3'), 'member', pg_temp.seed_now() - interval '30 days', pg_temp.seed_now() - interval '1 day', 2),
    ('a0000000-0000-4000-8000-000000000002', pg_temp.account('manager'), 'member', pg_temp.seed_now() - interval '10 days', pg_temp.seed_now() - interval '3 hours', 0),
    ('a0000000-0000-4000-8000-000000000002', pg_temp.account('tech3'), 'member', pg_temp.seed_now() - interval '10 days', pg_temp.seed_now() - interval '4 hours', 1);
INSERT INTO public.chat_messages (conversation_id, sender_id, content, message_type, created_at, updated_at) VALUES
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('manager'), 'Günaydın, bugün Kadıköy ve Çankaya bakımları var.', 'text', pg_temp.seed_now() - interval '1 day', pg_temp.seed_now() - interval '1 day'),
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('tech1'), 'Moda B-Yük kapısına bakıyorum.', 'text', pg_temp.seed_now() - interval '3 hours', pg_temp.seed_now() - interval '3 hours'),
    ('a0000000-0000-4000-8000-000000000001', pg_temp.account('manager'), 'Tamam, sonucu yazarsın.', 'text', pg_temp.seed_now() - interval '1 hour', pg_temp.seed_now() - interval '1 hour'),
    ('a0000000-0000-4000-8000-000000000002', pg_temp.account('manager'), 'Kule 2 için parça yarın geliyor.', 'text', pg_temp.seed_now() - interval '4 hours', pg_temp.seed_now() - interval '4 hours'),
    ('a0000000-0000-4000-8000-000000000002', pg_temp.account('tech3'), 'Teşekkürler, sabah oradayım.', 'text', pg_temp.seed_now() - interval '3 hours', pg_temp.seed_now() - interval '3 hours');
UPDATE public.chat_conversations c SET last_message_id = m.id, last_message_at = m.created_at
FROM (SELECT DISTINCT ON (conversation_id) conversation_id, id, created_at FROM public.chat_messages
      ORDER BY conversation_id, created_at DESC) m
WHERE m.conversation_id = c.id;

-- the feed's entries of what was stored above carry the moment of seeding;
-- they are dated by the rows they describe, as if the work had been logged
-- when it happened (entries made outside this script are left as they are)
UPDATE internal.activity_log a SET created_at = d.at
FROM (SELECT 'maintenance' AS kind, m.id::text AS id,
             CASE WHEN lower(m.status) = 'completed' THEN m.end_time
                  WHEN lower(m.status) IN ('inprogress', 'in_progress') THEN m.start_time
                  ELSE m.created_at END AS at
      FROM public.maintenances m
      UNION ALL SELECT 'issue', i.id::text, coalesce(i.reported_at, i.created_at) FROM public.issues i
      UNION ALL SELECT 'building', b.id::text, b.created_at FROM public.buildings b
      UNION ALL SELECT 'elevator', e.id, e.created_at FROM public.elevators e
      UNION ALL SELECT 'contract', c.id::text, c.created_at FROM public.contracts c) d
WHERE a.entity_type = d.kind AND a.entity_id = d.id AND a.created_at = now() AND d.at IS NOT NULL
    AND d.at <= pg_temp.seed_now();
