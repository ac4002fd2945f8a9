-- Demo data: a small renovation firm. Dates are relative to the day the
-- database is made, so the timesheet always shows the current month.
-- Run after schema.sql.

-- Object tree: two top-level folders, addresses below them, rooms below those.
-- Path: the titles below the top-level object down to the object itself.
INSERT INTO ObjectTree (ID, OwnerID, Type, State, Title, Path) VALUES
  (1,  0, 0, 1, 'Жилые дома', ''),
  (2,  1, 0, 1, 'ул. Садовая, 12', 'ул. Садовая, 12'),
  (3,  2, 1, 0, 'Кв. 5', 'ул. Садовая, 12/Кв. 5'),
  (4,  2, 1, 0, 'Кв. 17', 'ул. Садовая, 12/Кв. 17'),
  (5,  1, 0, 0, 'пр. Мира, 48', 'пр. Мира, 48'),
  (6,  5, 1, 0, 'Кухня', 'пр. Мира, 48/Кухня'),
  (7,  5, 1, 0, 'Санузел', 'пр. Мира, 48/Санузел'),
  (8,  0, 0, 1, 'Коммерческие объекты', ''),
  (9,  8, 0, 1, 'Офис «Вектор»', 'Офис «Вектор»'),
  (10, 9, 1, 0, 'Переговорная', 'Офис «Вектор»/Переговорная'),
  (11, 8, 1, 0, 'Магазин на Лесной', 'Магазин на Лесной');

-- Reference tables ----------------------------------------------------------

INSERT INTO PersonStatus (ID_PersonStatus, Name_PersonStatus) VALUES
  (1, 'Бригадир'), (2, 'Плиточник'), (3, 'Маляр'), (4, 'Электрик'),
  (5, 'Сантехник'), (6, 'Заказчик');

INSERT INTO Persons (ID_Person, IPersonStatus, FIO, Phone, Address, Comments) VALUES
  (1, 1, 'Петров Иван Сергеевич', '+7 912 100-20-30', 'ул. Ленина, 3-14', 'Ведёт все объекты'),
  (2, 2, 'Сидоров Алексей Павлович', '+7 912 200-30-40', 'ул. Гагарина, 7-2', NULL),
  (3, 3, 'Кузнецова Ольга Викторовна', '+7 922 300-40-50', NULL, 'Работает с 9 до 18'),
  (4, 4, 'Морозов Дмитрий Андреевич', '+7 932 400-50-60', 'пер. Тихий, 1', 'Допуск до 1000 В'),
  (5, 5, 'Волков Николай Петрович', '+7 902 500-60-70', NULL, NULL),
  (6, 6, 'Смирнова Елена Игоревна', '+7 912 600-70-80', 'ул. Садовая, 12-5', 'Заказчик по ул. Садовой'),
  (7, 6, 'Орлов Виктор Ильич', '+7 343 700-80-90', 'ООО «Вектор»', 'Директор'),
  (8, 3, 'О''Коннор Патрик', '+7 950 800-90-00', NULL, 'Подменный маляр'),
  (9, 6, 'Лебедев Артём Юрьевич', '+7 912 900-00-10', 'пр. Мира, 48-31', NULL);

INSERT INTO MatName (ID_MatName, Name_MatName) VALUES
  (1, 'Плитка'), (2, 'Краска'), (3, 'Клей'), (4, 'Шпаклёвка'), (5, 'Кабель'), (6, 'Трубы');

INSERT INTO Construct (ID_Construct, Name_Construct) VALUES
  (1, 'Внутренние работы'), (2, 'Наружные работы'), (3, 'Влажные помещения');

INSERT INTO Makers (ID_Maker, Name_Maker) VALUES
  (1, 'Kerama Marazzi'), (2, 'Tikkurila'), (3, 'Ceresit'), (4, 'Knauf'),
  (5, 'Rehau'), (6, 'Севкабель');

INSERT INTO SupplyState (ID_State, Name_State) VALUES
  (1, 'Заказано'), (2, 'Получено'), (3, 'Оплачено'), (4, 'Отменено');

INSERT INTO Materials (ID_Material, IMatName, Name_Material, Mark_Material, IConstruct, IMaker, SrokGod, SrokSlu, Comments) VALUES
  (1, 1, 'Плитка настенная', 'Белая 20x30', 3, 1, NULL, '25 лет', NULL),
  (2, 2, 'Краска интерьерная', 'Harmony', 1, 2, '24 мес.', '10 лет', 'Моющаяся, матовая'),
  (3, 3, 'Клей плиточный', 'CM 11', 3, 3, '12 мес.', NULL, NULL),
  (4, 4, 'Шпаклёвка гипсовая', 'Ротбанд', 1, 4, '6 мес.', NULL, 'Хранить в сухом месте'),
  (5, 5, 'Кабель ВВГнг', '3x2,5', 1, 6, NULL, '30 лет', NULL),
  (6, 6, 'Труба PEX', '16 мм', 3, 5, NULL, '50 лет', NULL),
  (7, 2, 'Краска фасадная', NULL, 2, 2, '24 мес.', '8 лет', 'Марка не выбрана'),
  (8, 1, 'Керамогранит', '60x60 серый', 1, 1, NULL, '30 лет', NULL);

-- Supplies: currency 2 dollar, 3 euro, 4 conventional unit.
INSERT INTO Supply (ID_Supply, IMaterial, Vendor, IState, AskDate, SetDate, BuyDate, Amount, Unit, UnitPrice, Summa, ICurrency, Comments, Active, Commited) VALUES
  (1,  1, 'Леруа Мерлен', 3, date('now', '-40 days'), date('now', '-37 days'), date('now', '-37 days'), 40, 'м2', 12.5, 500, 2, NULL, 1, 1),
  (2,  2, 'Тиккурила-центр', 2, date('now', '-35 days'), date('now', '-30 days'), NULL, 30, 'л', 8, 240, 2, 'Колеровка "слоновая кость"', 1, 1),
  (3,  3, 'Леруа Мерлен', 3, date('now', '-40 days'), date('now', '-37 days'), date('now', '-37 days'), 20, 'мешок', 6, 120, 3, NULL, 1, 1),
  (4,  4, 'Стройдвор', 2, date('now', '-20 days'), date('now', '-18 days'), NULL, 15, 'мешок', 9, 135, 2, NULL, 1, 0),
  (5,  5, 'Электромир', 3, date('now', '-25 days'), date('now', '-24 days'), date('now', '-24 days'), 200, 'м', 1.2, 240, 4, NULL, 1, 1),
  (6,  6, 'Сантехника+', 1, date('now', '-5 days'), NULL, NULL, 100, 'м', 0.9, 90, 4, 'Ждём поставку', 1, 0),
  (7,  7, 'Тиккурила-центр', 4, date('now', '-30 days'), NULL, NULL, 20, 'л', 10, 200, 2, 'Отменено заказчиком', 0, 0),
  (8,  8, 'Керамика-Опт', 2, date('now', '-28 days'), date('now', '-21 days'), date('now', '-21 days'), 25, 'м2', 30, 750, 3, NULL, 1, 1),
  (9,  1, 'Керамика-Опт', 3, date('now', '-15 days'), date('now', '-12 days'), date('now', '-12 days'), 10, 'м2', 13, 130, 2, 'Докупили', 1, 1),
  (10, 5, 'Электромир', 2, date('now', '-10 days'), date('now', '-9 days'), NULL, 1, 'бухта', 95, 95, 4, NULL, 1, 0);

-- Works of the objects.
INSERT INTO Works (ID_Work, IObject, Name_Work, BeginDate, EndDate, PersonAmountU, PersonAmountH, UnitWhat, Units, UnitPrice, Summa, ICurrency, Comments, Active, Commited) VALUES
  (1,  3,  'Укладка плитки в ванной', date('now', '-36 days'), date('now', '-30 days'), 2, 40, 'м2', 18, 25, 450, 2, NULL, 1, 1),
  (2,  3,  'Покраска стен', date('now', '-29 days'), date('now', '-25 days'), 2, 32, 'м2', 60, 6, 360, 2, 'Заказчик просит "матовую" краску;
уточнить цвет', 1, 1),
  (3,  4,  'Демонтаж старой плитки', date('now', '-24 days'), date('now', '-23 days'), 1, 8, 'м2', 20, 5, 100, 2, NULL, 1, 1),
  (4,  4,  'Укладка плитки на кухне', date('now', '-20 days'), NULL, 2, 48, 'м2', 26, 25, 650, 2, 'Скидка 5% при оплате сразу', 1, 0),
  (5,  6,  'Электромонтаж', date('now', '-22 days'), date('now', '-19 days'), 1, 24, 'точка', 14, 20, 280, 4, NULL, 1, 1),
  (6,  6,  'Выравнивание стен', date('now', '-18 days'), date('now', '-14 days'), 2, 30, 'м2', 35, 9, 315, 3, NULL, 1, 1),
  (7,  7,  'Разводка труб', date('now', '-16 days'), date('now', '-13 days'), 1, 20, 'м', 30, 12, 360, 3, NULL, 1, 1),
  (8,  7,  'Установка сантехники', date('now', '-12 days'), NULL, 1, 8, 'шт.', 4, 50, 200, 3, 'Перенесено, заказчик сам', 0, 0),
  (9,  10, 'Покраска потолка', date('now', '-11 days'), date('now', '-9 days'), 1, 16, 'м2', 40, 5, 200, 4, NULL, 1, 1),
  (10, 10, 'Прокладка кабеля', date('now', '-10 days'), date('now', '-8 days'), 1, 12, 'м', 120, 2, 240, 4, NULL, 1, 0),
  (11, 11, 'Шпаклёвка стен', date('now', '-7 days'), NULL, 2, 40, 'м2', 80, 5, 400, 2, NULL, 1, 0),
  (12, 11, 'Замена проводки', date('now', '-6 days'), NULL, 1, 30, 'точка', 25, 1500, 37500, 1, 'Оплата в рублях', 1, 1);

-- Material handed over to the objects.
INSERT INTO RasMat (ID_RasMat, IObject, ISupply, Amount, UnitPrice, Summa, ICurrency, Comments, Active, Commited) VALUES
  (1,  3,  1, 18, 15, 270, 2, NULL, 1, 1),
  (2,  4,  1, 20, 15, 300, 2, NULL, 1, 1),
  (3,  3,  3, 8, 7.5, 60, 3, NULL, 1, 1),
  (4,  6,  2, 12, 10, 120, 2, NULL, 1, 1),
  (5,  7,  8, 10, 38, 380, 3, 'Остаток вернуть на склад', 1, 1),
  (6,  10, 5, 120, 1.6, 192, 4, NULL, 1, 1),
  (7,  11, 4, 10, 11, 110, 2, NULL, 1, 0),
  (8,  7,  6, 30, 1.2, 36, 4, 'Поставка ещё не пришла', 0, 0),
  (9,  10, 2, 10, 10.5, 105, 2, NULL, 1, 1),
  (10, 4,  9, 6, 16, 96, 2, NULL, 1, 0);

INSERT INTO Defects (ID_Defect, IObject, NDate, Name_Defect, BriefCase, Action) VALUES
  (1, 3,  date('now', '-28 days'), 'Трещина в плитке у ванны', 'Брак плитки', 'Плитка заменена'),
  (2, 4,  date('now', '-15 days'), 'Неровный шов на фартуке', 'Спешка', 'Переделать'),
  (3, 6,  date('now', '-17 days'), 'Не работает розетка у окна', 'Обрыв провода', 'Проверить линию'),
  (4, 7,  date('now', '-11 days'), 'Течь под раковиной', 'Не затянут фитинг', 'Подтянули'),
  (5, 10, date('now', '-8 days'), 'Пятна на потолке', 'Один слой краски', 'Второй слой'),
  (6, 11, date('now', '-3 days'), 'Трещина в шпаклёвке', 'Сквозняк при сушке', NULL);

-- Work done by people.
INSERT INTO WorkPerson (ID_WorkPerson, IWork, IPerson, Amount, Cost, Summa, Comments, Active, Commited) VALUES
  (1,  1,  2, 18, 15, 270, NULL, 1, 1),
  (2,  2,  3, 40, 3.5, 140, NULL, 1, 1),
  (3,  2,  8, 20, 3.5, 70, 'Помогал два дня', 1, 1),
  (4,  3,  1, 20, 3, 60, NULL, 1, 1),
  (5,  4,  2, 26, 15, 390, NULL, 1, 0),
  (6,  5,  4, 14, 12, 168, NULL, 1, 1),
  (7,  6,  3, 35, 5, 175, NULL, 1, 1),
  (8,  7,  5, 30, 7, 210, NULL, 1, 1),
  (9,  8,  5, 4, 30, 120, 'Работа отменена', 0, 0),
  (10, 9,  8, 40, 3, 120, NULL, 1, 1),
  (11, 10, 4, 120, 1.2, 144, NULL, 1, 0),
  (12, 11, 3, 80, 3, 240, NULL, 1, 0),
  (13, 12, 4, 25, 900, 22500, NULL, 1, 1);

-- Pays: the date is text in the program's short date and long time form.
INSERT INTO Pays (ID_Pay, Name_Pay, Value_Pay, ICurrency, IPerson, Date_Pay, Comments, Active, Commited) VALUES
  (1,  'Аванс', 200, 2, 2, strftime('%d.%m.%Y %H:%M:%S', 'now', '-33 days'), NULL, 1, 1),
  (2,  'Расчёт за плитку', 460, 2, 2, strftime('%d.%m.%Y %H:%M:%S', 'now', '-18 days'), NULL, 1, 1),
  (3,  'Аванс', 150, 3, 3, strftime('%d.%m.%Y %H:%M:%S', 'now', '-27 days'), NULL, 1, 1),
  (4,  'Расчёт за покраску', 165, 3, 3, strftime('%d.%m.%Y %H:%M:%S', 'now', '-12 days'), NULL, 1, 0),
  (5,  'Аванс', 100, 4, 4, strftime('%d.%m.%Y %H:%M:%S', 'now', '-20 days'), NULL, 1, 1),
  (6,  'Оплата замены проводки', 20000, 1, 4, strftime('%d.%m.%Y %H:%M:%S', 'now', '-2 days'), 'Наличными', 1, 1),
  (7,  'Премия', 50, 2, 1, strftime('%d.%m.%Y %H:%M:%S', 'now', '-10 days'), NULL, 1, 0),
  (8,  'Расчёт за трубы', 210, 3, 5, strftime('%d.%m.%Y %H:%M:%S', 'now', '-12 days'), NULL, 1, 1),
  (9,  'Ошибочная выплата', 100, 2, 8, strftime('%d.%m.%Y %H:%M:%S', 'now', '-9 days'), 'Отменена', 0, 0),
  (10, 'Расчёт', 190, 2, 8, strftime('%d.%m.%Y %H:%M:%S', 'now', '-8 days'), NULL, 1, 1);

-- Money received for the objects.
INSERT INTO Incom (ID_Incom, IObject, Name_Incom, Value_Incom, ICurrency, IPerson, Date_Incom, Comments, Active, Commited) VALUES
  (1, 3,  'Аванс за ремонт ванной', 500, 2, 6, date('now', '-38 days'), NULL, 1, 1),
  (2, 3,  'Оплата материалов', 300, 2, 6, date('now', '-30 days'), NULL, 1, 1),
  (3, 4,  'Аванс за кухню', 400, 2, 6, date('now', '-21 days'), 'Обещали доплатить', 1, 0),
  (4, 6,  'Аванс', 250, 3, 9, date('now', '-23 days'), NULL, 1, 1),
  (5, 7,  'Оплата санузла', 600, 3, 9, date('now', '-12 days'), NULL, 1, 1),
  (6, 10, 'Оплата по договору №15', 500, 4, 7, date('now', '-9 days'), NULL, 1, 1),
  (7, 11, 'Оплата замены проводки', 40000, 1, 7, date('now', '-5 days'), 'Безнал', 1, 1),
  (8, 10, 'Возврат за краску', 50, 4, 7, date('now', '-4 days'), 'Ошибка, не учитывать', 0, 0);

-- Timesheet of the current month: the workers on the first two weeks'
-- working days (Sundays off), one row the month before.
WITH RECURSIVE day(n) AS (SELECT 0 UNION ALL SELECT n + 1 FROM day WHERE n < 13)
INSERT INTO Tabel (IPerson, NDate, Hours, Comments)
SELECT p.ID_Person,
       date('now', 'start of month', '+' || day.n || ' days'),
       CASE WHEN (p.ID_Person + day.n) % 5 = 0 THEN 4
            WHEN (p.ID_Person + day.n) % 7 = 0 THEN 10.5
            ELSE 8 END,
       CASE WHEN (p.ID_Person + day.n) % 5 = 0 THEN 'отгул' END
FROM day, Persons p
WHERE p.ID_Person IN (1, 2, 3, 4)
  AND strftime('%w', date('now', 'start of month', '+' || day.n || ' days')) <> '0'
ORDER BY p.ID_Person, day.n;

INSERT INTO Tabel (IPerson, NDate, Hours, Comments) VALUES
  (5, date('now', 'start of month', '+2 days'), 6, 'больничный'),
  (5, date('now', 'start of month', '+3 days'), 8, NULL),
  (2, date('now', 'start of month', '-1 days'), 8, 'прошлый м.');
